#pragma once
// The progress dialog of a long operation (long_operation.h): titled
// "Tavrisk", it says what is being done, shows the percentage done (a moving
// bar while no total is known) and offers "Cancel". Cancel, Escape and the
// close box all ask for a cancel (once); none of them closes the dialog: the
// one who showed it hides it when the work has ended. It only shows; it
// decides nothing.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDialog : public QDialog {
    Q_OBJECT
public:
    // cancellable false: Cancel is greyed from the start.
    explicit CProgressDialog(const QString& label, bool cancellable, QWidget* parent = nullptr);

    static QString CancelText();  // "Cancel"

    QLabel* label() const { return m_label; }
    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    // 0 to 100; -1: not known yet (a moving bar).
    void SetPercent(int percent);
    // The work can no longer stop: Cancel is greyed for good.
    void DisableCancel();

signals:
    void cancelRequested();

public:
    // Escape: asks for a cancel; the dialog stays.
    void reject() override;

protected:
    // The close box: the same as Escape.
    void closeEvent(QCloseEvent* event) override;

private:
    void RequestCancel();

    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
