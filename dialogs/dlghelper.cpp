/*
 * Shows eight channels' settings in a read-only grid of group boxes, four per row; each group is a
 * form of nine labelled fields. FieldTexts turns one channel's settings into the field texts. The
 * constructor keeps every field box so that field() can return it by channel and field number.
 */
#include "dlghelper.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

const QStringList CDlgHelper::kFieldLabels = {
    QStringLiteral("Node:"),  QStringLiteral("Type:"),    QStringLiteral("Index:"),
    QStringLiteral("Param:"), QStringLiteral("Bit No:"),  QStringLiteral("Name:"),
    QStringLiteral("App:"),   QStringLiteral("Project:"), QStringLiteral("Drive:")};
const QString CDlgHelper::kEmptyChannelText = QStringLiteral("Empty channel");

namespace {

// Field positions in the order of kFieldLabels; FieldCount is the number of fields.
enum Field
{
    Node,
    Type,
    Index,
    Param,
    BitNo,
    Name,
    App,
    Project,
    Drive,
    FieldCount
};

} // namespace

QStringList CDlgHelper::FieldTexts(const ChannelSettings& c)
{
    // Starts with nine empty strings so an empty channel can fill in just one of them.
    QStringList texts(FieldCount);
    // A channel whose menu and parameter are both 0 counts as empty: only Name shows
    // kEmptyChannelText, and the other fields stay blank.
    if (c.menu == 0 && c.parameter == 0) {
        texts[Name] = kEmptyChannelText;
        return texts;
    }
    texts[Node] = c.nodeAddr;
    texts[Type] = QString::number(c.objectType);
    texts[Index] = QString::number(c.arrayIndex);
    // Menu and parameter are shown as two zero-padded digits each; menu 5, parameter 7 reads
    // 05:07.
    texts[Param] = QString::asprintf("%02d:%02d", c.menu, c.parameter);
    texts[BitNo] = QString::number(c.bitNumber);
    texts[Name] = c.paramDesc;
    texts[App] = c.applicationName;
    texts[Project] = c.projectName;
    texts[Drive] = c.driveName;
    return texts;
}

CDlgHelper::CDlgHelper(const std::array<ChannelSettings, kChannels>& channels, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Automation Interface Helper"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    constexpr int kColumns = 4;
    for (int ch = 0; ch < kChannels; ++ch) {
        auto* group = new QGroupBox(QStringLiteral("Channel %1").arg(ch + 1), this);
        auto* form = new QFormLayout(group);
        const QStringList texts = FieldTexts(channels[std::size_t(ch)]);
        for (int f = 0; f < FieldCount; ++f) {
            auto* box = new QLineEdit(texts[f], group);
            box->setReadOnly(true);
            // Channel index 2, field 3 is named channel3_field3: the channel is counted from 1 and
            // the field from 0.
            box->setObjectName(QStringLiteral("channel%1_field%2").arg(ch + 1).arg(f));
            form->addRow(kFieldLabels[f], box);
            m_fields[std::size_t(ch)][std::size_t(f)] = box;
        }
        // Channel index 4 goes in row 1, column 0.
        grid->addWidget(group, ch / kColumns, ch % kColumns);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QLineEdit* CDlgHelper::field(int channel, int fieldIndex) const
{
    // Numbers out of range give null instead of indexing past the arrays.
    if (channel < 0 || channel >= kChannels || fieldIndex < 0 || fieldIndex >= FieldCount)
        return nullptr;
    return m_fields[std::size_t(channel)][std::size_t(fieldIndex)];
}
