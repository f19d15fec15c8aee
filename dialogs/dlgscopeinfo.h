#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Scope Information": edits the scope's free text of at most kMaxLength characters,
// however it gets there (set, typed, pasted or dropped).
class CDlgScopeInfo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 175;
    static constexpr int kMaxLength = 10000;

    explicit CDlgScopeInfo(QWidget* parent = nullptr);

    // Before exec: the text to edit, cut to kMaxLength.
    void setText(const QString& text);
    // After OK: the text as edited; exactly the text set when the user changed nothing.
    QString text() const { return m_text; }

    void accept() override;

    QPlainTextEdit* edit() const { return m_edit; }

signals:
    // Help button: kTemplate.
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cutToLength();

    QPlainTextEdit* m_edit;
    QString m_text;
    bool m_cutting = false;
};
