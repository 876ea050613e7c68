#pragma once
// The program's string table: the texts the menus, the toolbar and the status
// bar show. A command's string carries its status-bar prompt, optionally
// followed by a newline and the toolbar tooltip; a command without a string
// shows neither.

#include <QString>

inline constexpr int IDR_MAINFRAME = 128;     // main title, menu, accelerators, icon, toolbar
inline constexpr int IDR_TAVRISKTYPE = 129;   // document string, menu and child icon

QString MainFrameTitle();      // "Orvane Tavrisk - Data Zuvuvoru"
QString ApplicationName();     // "Tavrisk"
QString IdleStatusText();      // "Ready"
// The document string's fields: the name new documents are numbered after.
QString DocumentBaseName();    // "Tavrisk"

// The whole string with the command's number, or empty.
QString CommandString(int id);
// The part before the newline: the status-bar prompt.
QString CommandPrompt(int id);
// The part after the newline: the toolbar tooltip (empty when none).
QString CommandTip(int id);

// The Help menu's web-site item, from the maker's domain.
QString WebSiteMenuCaption();  // "&Go to <domain> site"
