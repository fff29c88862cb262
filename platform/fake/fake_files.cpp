/*
 * Implements the file, clipboard, menu, clock and text dialog services over the global FakeFiles,
 * so the tests script the answers and then look at what was asked. Files are strings by path, and
 * reads and writes fail with a scripted message when one is set. PlatformRunTextDialog calls Open,
 * lets Typing type and click, reports each click and each changed text to Changed, and then
 * settles OK against the OK item's enabled state and Accept's answer.
 */
#include "platform/fake/fake_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

FakeFilesState FakeFiles;

void FakeFilesReset() { FakeFiles = FakeFilesState(); }

namespace {

// A null out or an outSize of 0 writes nothing; otherwise the text is cut to outSize - 1 and
// terminated.
void CopyOut(const std::string& text, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Logs each file dialog, null texts as "". It answers Cancel when ChosenPath is empty or would not
// fit with its terminator: a 10-character path needs outSize 11. Unlike CopyOut, it never cuts the
// path.
bool Choose(bool save, const char* title, const char* folder, const char* suggested, char* out,
            size_t outSize) {
    FakeFiles.FileDialogs.push_back(
        {save, title ? title : "", folder ? folder : "", suggested ? suggested : ""});
    if (FakeFiles.ChosenPath.empty() || FakeFiles.ChosenPath.size() >= outSize) return false;
    CopyOut(FakeFiles.ChosenPath, out, outSize);
    return true;
}

}  // namespace

bool PlatformChooseOpenFile(WindowHandle, const char* title, const char* folder, char* out, size_t outSize) {
    return Choose(false, title, folder, nullptr, out, outSize);
}

bool PlatformChooseSaveFile(WindowHandle, const char* title, const char* folder, const char* suggestedName,
                            char* out, size_t outSize) {
    return Choose(true, title, folder, suggestedName, out, outSize);
}

// A set ReadFailure wins even over a path that exists. Content longer than capacity is cut to
// capacity with no terminator, and the count copied is returned.
int64_t PlatformReadFile(const char* path, char* buffer, size_t capacity, char* message, size_t messageSize) {
    auto it = FakeFiles.Files.find(path ? path : "");
    if (!FakeFiles.ReadFailure.empty() || it == FakeFiles.Files.end()) {
        CopyOut(FakeFiles.ReadFailure.empty() ? "the file does not exist" : FakeFiles.ReadFailure, message,
                messageSize);
        return -1;
    }
    size_t n = std::min(it->second.size(), capacity);
    if (n > 0) std::memcpy(buffer, it->second.data(), n);
    return static_cast<int64_t>(n);
}

bool PlatformWriteFile(const char* path, const char* data, size_t size, char* message, size_t messageSize) {
    if (!FakeFiles.WriteFailure.empty()) {
        CopyOut(FakeFiles.WriteFailure, message, messageSize);
        return false;
    }
    // Replaces any earlier content. Written logs each write, so a path written twice appears
    // twice.
    FakeFiles.Files[path] = std::string(data, size);
    FakeFiles.Written.push_back(path);
    return true;
}

bool PlatformSetClipboardText(WindowHandle, const char* text) {
    if (FakeFiles.ClipboardFails) return false;
    FakeFiles.Clipboard = text ? text : "";
    return true;
}

void PlatformSetMenuItemText(WindowHandle, uint32_t id, const char* text) { FakeFiles.MenuTexts[id] = text; }

void PlatformPostCommand(WindowHandle, uint32_t id) { FakeFiles.PostedCommands.push_back(id); }

int64_t PlatformUnixTime() { return FakeFiles.UnixTime; }

int PlatformRunTextDialog(const char* templateName, WindowHandle owner, const TextDialogHooks& hooks,
                          void* context) {
    FakeTextDialogRun run{templateName ? templateName : "", owner, {}, {}, {}, false};
    // Not shown: the run is logged, no hook is called and the item maps keep their texts.
    if (FakeFiles.Result == PLATFORM_DIALOG_NOT_SHOWN) {
        FakeFiles.TextDialogs.push_back(run);
        return PLATFORM_DIALOG_NOT_SHOWN;
    }
    // Clicks is not cleared here but only when Typing runs, so clicks made outside Typing are
    // reported by the next run that types.
    FakeFiles.Texts.clear();
    FakeFiles.Enabled.clear();
    FakeFiles.Checked.clear();
    constexpr DialogHandle DIALOG = 0xD1A2;
    if (hooks.Open) hooks.Open(DIALOG, context);
    run.OpenedTexts = FakeFiles.Texts;
    if (FakeFiles.Typing) {
        // Taken after Open, so only what Typing changed counts.
        const std::map<int32_t, std::string> before = FakeFiles.Texts;
        FakeFiles.Typing(FakeFiles, FakeFiles.TypingContext);
        // What the user did, taken before any hook answers it: the clicks, then the typing.
        std::vector<int32_t> changed = FakeFiles.Clicks;
        FakeFiles.Clicks.clear();
        // The ids reach Changed as the clicks in order, then the changed texts by ascending id. An
        // id both clicked and retyped gets Changed twice.
        for (const auto& [id, text] : FakeFiles.Texts) {
            auto old = before.find(id);
            if (old == before.end() || old->second != text) changed.push_back(id);
        }
        if (hooks.Changed)
            for (int32_t id : changed) hooks.Changed(DIALOG, id, context);
    }
    int result = FakeFiles.Result;
    if (result == PLATFORM_DIALOG_OK) {
        // OK is a button like any other: a grayed one cannot be pressed.
        auto ok = FakeFiles.Enabled.find(1);
        const bool pressable = ok == FakeFiles.Enabled.end() || ok->second;
        run.Accepted = pressable && hooks.Accept && hooks.Accept(DIALOG, context);
        // A refused OK keeps the dialog open; the user then cancels it.
        if (!run.Accepted) result = PLATFORM_DIALOG_CANCEL;
    }
    // Taken after Accept, so it holds what Accept set.
    run.ClosingTexts = FakeFiles.Texts;
    run.ClosingEnabled = FakeFiles.Enabled;
    FakeFiles.TextDialogs.push_back(run);
    return result;
}

void PlatformSetItemText(DialogHandle, int32_t controlId, const char* text) {
    FakeFiles.Texts[controlId] = text ? text : "";
}

void PlatformGetItemText(DialogHandle, int32_t controlId, char* out, size_t outSize) {
    auto it = FakeFiles.Texts.find(controlId);
    CopyOut(it == FakeFiles.Texts.end() ? std::string() : it->second, out, outSize);
}

void PlatformEnableItem(DialogHandle, int32_t controlId, bool enabled) {
    FakeFiles.Enabled[controlId] = enabled;
}

void PlatformCheckItem(DialogHandle, int32_t controlId, bool checked) {
    FakeFiles.Checked[controlId] = checked;
}

bool PlatformItemChecked(DialogHandle, int32_t controlId) {
    auto it = FakeFiles.Checked.find(controlId);
    return it != FakeFiles.Checked.end() && it->second;
}

// Group {10, 11, 12} with 11 clicked: 10 and 12 become unchecked, 11 checked, and 11 is added to
// Clicks. An id outside the group leaves the whole group unchecked.
void FakeCheckRadio(int32_t controlId, const std::vector<int32_t>& group) {
    for (int32_t id : group) FakeFiles.Checked[id] = id == controlId;
    FakeFiles.Clicks.push_back(controlId);
}
