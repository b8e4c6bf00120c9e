/*
 * Registers a factory for each start package item that has its own class, so that the UI toolkit
 * creates that class instead of a plain component when it builds the item.
 */
#include "src/content/update/game_start_binder.h"

#include "src/content/update/ui_r5v_view.h"
#include "src/shell/ui_start_views.h"

void GameStartBinder::BindAll() {
  using engine::ui::UIObjectFactory;
  UIObjectFactory::SetPackageItemExtension(UI_GameStartView::URL,
                                           [] { return std::make_shared<UI_GameStartView>(); });
  UIObjectFactory::SetPackageItemExtension(UI_HealthyGameView::URL,
                                           [] { return std::make_shared<UI_HealthyGameView>(); });
  UIObjectFactory::SetPackageItemExtension(UI_R5VView::URL, [] { return std::make_shared<UI_R5VView>(); });
}
