#include "dlgscopeinfo.h"

#include "dialogbuttons.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The number of UTF-16 units of `text` to keep so that at most `length` remain and no
// character is split in two.
int keepWhole(const QString& text, int length)
{
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate() &&
        text.at(length).isLowSurrogate())
        return length - 1;
    return length;
}

int plainLength(const QTextDocument& document)
{
    return document.characterCount() - 1; // the last paragraph's end is no character of the text
}

} // namespace

CDlgScopeInfo::CDlgScopeInfo(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Scope Information"));
    m_edit->setObjectName(QStringLiteral("infoEdit"));
    m_edit->setTabChangesFocus(true);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CDlgScopeInfo::cutToLength);

    QDialogButtonBox* buttons = OkCancelHelpButtons(*this, [this] { emit helpRequested(kTemplate); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
    resize(420, 300);
}

void CDlgScopeInfo::setText(const QString& text)
{
    m_text = text.left(keepWhole(text, kMaxLength));
    m_edit->setPlainText(m_text);
    m_edit->document()->setModified(false);
}

void CDlgScopeInfo::cutToLength()
{
    QTextDocument* document = m_edit->document();
    const int excess = plainLength(*document) - kMaxLength;
    if (m_cutting || excess <= 0)
        return;
    // Whatever was typed, pasted or dropped ends at the caret: keep its front, as much as
    // fits, and the older text whole. (The document's own change report may span it all.)
    const int end = std::clamp(m_edit->textCursor().position(), excess, plainLength(*document));
    int start = end - excess;
    const QString raw = document->toRawText();
    if (start > 0 && raw.at(start - 1).isHighSurrogate() && raw.at(start).isLowSurrogate())
        --start;
    m_cutting = true;
    QTextCursor cut(document);
    cut.joinPreviousEditBlock();
    cut.setPosition(start);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cut.endEditBlock();
    m_cutting = false;
}

void CDlgScopeInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_edit->moveCursor(QTextCursor::End); // scrolls the caret into view as well
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CDlgScopeInfo::accept()
{
    // Unchanged, the text goes back as it came, line ends and all.
    // toPlainText() would also turn no-break spaces into plain ones.
    if (m_edit->document()->isModified())
        m_text = m_edit->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QDialog::accept();
}
