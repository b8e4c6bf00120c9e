/*
 * Checks the WebSocket accept value against the RFC's example key.
 */
#include "engine/js/inspector/inspector_ws.h"
#include <gtest/gtest.h>
namespace ws = engine::js::ws;
TEST(WsAccept, Rfc6455Example) {
  EXPECT_EQ(ws::WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kxGzKhZRbK+xOo=");
}
