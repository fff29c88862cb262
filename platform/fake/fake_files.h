// A fake of platform/files.h for the unit tests: files as strings by path, scripted file
// dialog answers, the clipboard, menu item texts, posted commands, a clock, and a
// scripted run of the text dialogs (over FakeDialog's fields). Reset with FakeFilesReset().
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

struct FakeFileDialogRun {
    bool Save;
    std::string Title;
    std::string Folder;
    std::string SuggestedName;
};

struct FakeTextDialogRun {
    std::string TemplateName;
    WindowHandle Owner;
    std::map<int32_t, std::string> OpenedTexts;   // the items' texts after Open
    std::map<int32_t, std::string> ClosingTexts;  // the items' texts when the run ended
    std::map<int32_t, bool> ClosingEnabled;
    bool Accepted;  // Accept ran and said yes
};

struct FakeFilesState {
    std::map<std::string, std::string> Files;  // content by path
    std::string ReadFailure;                   // non-empty: every read fails with it
    std::string WriteFailure;                  // non-empty: every write fails with it
    std::vector<std::string> Written;          // paths written, in order
    // The answer of the next file dialogs: a path, or "" for Cancel.
    std::string ChosenPath;
    std::vector<FakeFileDialogRun> FileDialogs;
    std::string Clipboard;
    bool ClipboardFails = false;
    std::map<uint32_t, std::string> MenuTexts;
    std::vector<uint32_t> PostedCommands;
    int64_t UnixTime = 1718448600;  // 2024-06-15 10:50 UTC

    // Text dialogs: items by id (texts, enabled, checked). A run calls Open, then Typing,
    // then Changed for every item Typing clicked and every item whose text it changed,
    // then (Result OK, and OK not grayed) Accept.
    std::map<int32_t, std::string> Texts;
    std::map<int32_t, bool> Enabled;
    std::map<int32_t, bool> Checked;
    std::vector<int32_t> Clicks;  // radio items clicked by Typing, in order
    int Result = 0;               // PLATFORM_DIALOG_CANCEL
    void (*Typing)(FakeFilesState& files, void* context) = nullptr;
    void* TypingContext = nullptr;
    std::vector<FakeTextDialogRun> TextDialogs;
};

extern FakeFilesState FakeFiles;
void FakeFilesReset();
// Clicks a radio item of the open text dialog: it is checked and its group's others not.
void FakeCheckRadio(int32_t controlId, const std::vector<int32_t>& group);
