// The stand-in's portable module code answering the fake kernel's batch messages in the
// test process, so the program's side meets the module's side without a second process.
#pragma once

#include "platform/fake/fake_kernel.h"
#include "tools/module_standin/module_contract.h"

// Attaches to window a module that carries out every batch over space, calling onWrite
// after each write record. Attaching again to the same window replaces its module; at
// most IN_PROCESS_MODULE_SLOTS windows are served at a time.
constexpr int IN_PROCESS_MODULE_SLOTS = 8;
void AttachInProcessModule(WindowHandle window, ModuleSpace* space, ModuleWriteHook onWrite = nullptr,
                           void* context = nullptr);
