#include "dlgscopefile.h"

#include "platform/qtuserprompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

CDlgScopeFile::CDlgScopeFile(const UserPrompt::FileRequest& request, QWidget* parent)
    : QFileDialog(parent, request.title, QtUserPrompt::fileDialogStart(request)), m_preview(request.preview),
      m_label(new QLabel(tr("Scope Information:"), this)), m_box(new QPlainTextEdit(this))
{
    QtUserPrompt::applyFileRequest(*this, request, false);
    m_box->setObjectName(QStringLiteral("scopeInformation"));
    m_box->setReadOnly(true);
    m_label->setBuddy(m_box);
    // The box keeps the width it opens with. Its height is the file list's: it shares the
    // list's row of the dialog's grid and takes all of that row's height, as the list does,
    // when the dialog is laid out and on every resize.
    m_box->setFixedWidth(m_box->fontMetrics().averageCharWidth() * 36);
    m_box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int column = grid->columnCount();
        grid->addWidget(m_label, 0, column); // on the row of the folder box
        grid->addWidget(m_box, 1, column);
    }
    connect(this, &QFileDialog::currentChanged, this, &CDlgScopeFile::onCurrentChanged);
}

void CDlgScopeFile::onCurrentChanged(const QString& path)
{
    if (!m_preview)
        return;
    const std::optional<QString> text = m_preview(path);
    if (text)
        m_box->setPlainText(QString(*text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}
