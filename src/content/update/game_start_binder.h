// Binds the start package's items to their classes, before any is built.
#pragma once

class GameStartBinder {
 public:
  static void BindAll();
};
