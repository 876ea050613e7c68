#pragma once
// Command identifiers. Every menu item, toolbar button and accelerator sends
// one of these numbers through the command router; the numbers are the ones
// the original platform used, so the string table (status prompts share the
// command's number) and the command tables line up.

// The system's own commands.
inline constexpr int ID_HIDE_DATA = 131;
inline constexpr int ID_RETRIEVE_DATA = 132;
inline constexpr int ID_REMOVE_DATA = 135;
inline constexpr int ID_HELP_CONTENT = 138;    // "&Open Help Content"
inline constexpr int ID_GO_TO_WEB_SITE = 140;  // "&Go to ... site"

// The framework's standard commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SEND_MAIL = 57612;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;   // recent-file entries: 57616..57631
inline constexpr int ID_FILE_MRU_FIRST = ID_FILE_MRU_FILE1;
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_WINDOW_NEW = 57648;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// The framework's string numbers the system relies on.
inline constexpr int AFX_IDS_APP_TITLE = 57344;    // "Tavrisk"
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;  // "Ready"

// The recent-file entry for a zero-based index into the list.
constexpr int RecentFileCommand(int index) { return ID_FILE_MRU_FIRST + index; }
constexpr bool IsRecentFileCommand(int id) { return id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST; }
