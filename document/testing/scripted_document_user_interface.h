#pragma once
// IDocumentUserInterface for flow tests: the framework's scripted services
// (framework/testing/scripted_user_interface.h) plus the document's two
// dialogs, scripted in the same queue, so a flow's dialogs and message boxes
// must come in the order the script gives.
//
//   ScriptedDocumentUserInterface ui;
//   ui.answerPassword("secret");
//   ui.answerMessageBox(IDYES);
//   CTavriskDoc doc(ui);
//   ...
//   doc.OnRetrieveData();
//   TK_VERIFY_SCRIPT_DONE(ui);

#include "document/document_user_interface.h"
#include "framework/testing/scripted_user_interface.h"

#include <QList>
#include <QString>

class ScriptedDocumentUserInterface : public ScriptedUserInterface, public IDocumentUserInterface {
public:
    // The dialogs' names in the script, its failures and UiCall::dialog.
    static QString HideDataDialogName();  // "data-entry dialog"
    static QString PasswordDialogName();  // "password dialog"

    // Script, in the order the flow will ask (with the framework's answers).
    void answerHideData(const HideDataAnswer& answer);
    void answerHideDataText(const QString& text, const QString& password);
    void answerHideDataFile(const QString& filePath, const QString& password);
    void cancelHideData();
    void answerPassword(const QString& password);
    void cancelPassword();

    // What each data-entry dialog was given, in order.
    const QList<HideDataRequest>& hideDataRequests() const { return m_hideDataRequests; }
    // How often the password dialog came.
    qsizetype passwordDialogCount() const;

    HideDataAnswer RunHideDataDialog(const HideDataRequest& request) override;
    PasswordAnswer RunPasswordDialog() override;

private:
    QList<HideDataAnswer> m_hideDataAnswers;
    QList<PasswordAnswer> m_passwordAnswers;
    QList<HideDataRequest> m_hideDataRequests;
};
