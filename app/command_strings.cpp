/*
 * Holds the fixed texts of the interface and answers, by command number, a string whose first line
 * is the status-bar prompt and whose optional second line is the toolbar tooltip. CommandPrompt
 * and CommandTip split that string at the first newline. Recent-file commands share one prompt and
 * have no tooltip.
 */
#include "app/command_strings.h"

#include "dialogs/maker_site.h"
#include "framework/command_ids.h"

QString MainFrameTitle()
{
    return QStringLiteral("Orvane Tavrisk - Data Zuvuvoru");
}

QString ApplicationName()
{
    return QStringLiteral("Tavrisk");
}

QString IdleStatusText()
{
    return QStringLiteral("Ready");
}

QString DocumentBaseName()
{
    return QStringLiteral("Tavrisk");
}

QString CommandString(int id)
{
    // Tested before the switch, so any command in the recent-file range gets this prompt whatever
    // its number.
    if (IsRecentFileCommand(id))
        return QStringLiteral("Open this document");
    switch (id) {
    case ID_FILE_NEW: return QStringLiteral("Create a new document\nNew");
    case ID_FILE_OPEN: return QStringLiteral("Open an existing document\nOpen");
    case ID_FILE_CLOSE: return QStringLiteral("Close the active document\nClose");
    case ID_FILE_SEND_MAIL: return QStringLiteral("Send the active document through electronic mail\nSend Mail");
    case ID_APP_EXIT: return QStringLiteral("Quit the application; prompts to save documents\nExit");
    case ID_HIDE_DATA: return QStringLiteral("Hide Data In Image");
    case ID_VIEW_TOOLBAR: return QStringLiteral("Show or hide the toolbar\nToggle ToolBar");
    case ID_VIEW_STATUS_BAR: return QStringLiteral("Show or hide the status bar\nToggle StatusBar");
    case ID_WINDOW_NEW: return QStringLiteral("Open another window for the active document\nNew Window");
    case ID_WINDOW_CASCADE: return QStringLiteral("Arrange windows so they overlap\nCascade Windows");
    case ID_WINDOW_TILE_HORZ: return QStringLiteral("Arrange windows as non-overlapping tiles\nTile Windows");
    case ID_WINDOW_ARRANGE: return QStringLiteral("Arrange icons at the bottom of the window\nArrange Icons");
    case ID_APP_ABOUT: return QStringLiteral("Display program information, version number and copyright\nAbout");
    default: return {};
    }
}

QString CommandPrompt(int id)
{
    // Cuts at the first newline; a string without one is returned whole, and an unknown id gives
    // an empty prompt.
    return CommandString(id).section(QLatin1Char('\n'), 0, 0);
}

QString CommandTip(int id)
{
    const QString text = CommandString(id);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // Example: "Close the active document\nClose" gives "Close"; "Hide Data In Image" has no
    // newline and gives an empty tip.
    return newline < 0 ? QString() : text.mid(newline + 1);
}

QString WebSiteMenuCaption()
{
    return QStringLiteral("&Go to ") + QLatin1String(kMakerWebDomain) + QStringLiteral(" site");
}
