// Document names of the earlier map's cell components.
#include "src/battle/map/map_cell_legacy.h"

// The strings match what TypeName returns in the classes; a document refers to a component by this
// string, so changing one breaks documents that use it.
ENGINE_REGISTER_COMPONENT(BaseCom, "BaseCom")
ENGINE_REGISTER_COMPONENT(FloorCellCom, "FloorCellCom")
ENGINE_REGISTER_COMPONENT(OrnamentaCom, "OrnamentaCom")
ENGINE_REGISTER_COMPONENT(MonsterCom, "MonsterCom")
ENGINE_REGISTER_COMPONENT(TrapCom, "TrapCom")
ENGINE_REGISTER_COMPONENT(LifeCom, "LifeCom")
ENGINE_REGISTER_COMPONENT(BaseCellCom, "BaseCellCom")
ENGINE_REGISTER_COMPONENT(CellCom, "CellCom")
ENGINE_REGISTER_COMPONENT(TriggerCom, "TriggerCom")
