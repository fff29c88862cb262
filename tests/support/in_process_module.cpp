/*
 * Keeps a fixed table of slots, each tying a window to a module space, a write hook and its
 * context. The fake kernel's batches for that window are answered by running the module's batch
 * processing over that slot's space. A window attached again gets its old slot back; otherwise any
 * slot the fake kernel no longer lists as attached with that slot as context is reused.
 */
#include "tests/support/in_process_module.h"

namespace {

struct InProcessModule {
    WindowHandle Window;
    ModuleSpace* Space;
    ModuleWriteHook OnWrite;
    void* Context;
};

InProcessModule Modules[IN_PROCESS_MODULE_SLOTS];

intptr_t AnswerBatch(uint8_t* section, uint32_t size, void* context) {
    const auto* module = static_cast<const InProcessModule*>(context);
    return ModuleProcessBatch(section, size, *module->Space, module->OnWrite, module->Context);
}

}  // namespace

void AttachInProcessModule(WindowHandle window, ModuleSpace* space, ModuleWriteHook onWrite, void* context) {
    InProcessModule* slot = nullptr;
    for (InProcessModule& m : Modules)
        if (m.Window == window) slot = &m;
    if (slot == nullptr) {
        // A slot whose window no longer has a module attached is free again.
        for (InProcessModule& m : Modules) {
            bool attached = false;
            for (const FakeModule& f : FakeKernel.Modules)
                attached |= f.Window == m.Window && f.Context == &m;
            if (m.Window == 0 || !attached) {
                slot = &m;
                break;
            }
        }
    }
    // Every slot is in use: the window gets no module, and nothing reports it.
    if (slot == nullptr) return;
    *slot = {window, space, onWrite, context};
    FakeAttachModule(window, AnswerBatch, slot);
}
