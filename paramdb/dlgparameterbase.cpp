/*
 * Provides a base dialog for browsing a drive parameter database. The target and mode lists choose
 * the model row and filter that ParamDatabase uses to fill the tree model, and selecting a
 * parameter item fills the parameter box, description and units. Setup waits for the first show,
 * where the remembered target and mode are restored. Each target change reloads the menu list and
 * re-announces through the shared ParameterDialogNews object whether a write window is offered.
 */
#include "dlgparameterbase.h"

#include "selectionmemory.h"

#include "platform/waitcursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

ParameterDialogNews& ParameterDialogNews::instance()
{
    // A function-local static: one shared object, created on first use, that each dialog's
    // writeWindowOffered signal is forwarded to.
    static ParameterDialogNews news;
    return news;
}

// ParamDatabase receives *m_model, so m_model must be declared before m_database for it to exist
// when the database is built.
CDlgParameterBase::CDlgParameterBase(int helpTopic, QWidget* parent)
    : QDialog(parent), m_helpTopic(helpTopic), m_model(new QStandardItemModel(this)),
      m_database(std::make_unique<ParamDatabase>(*m_model)),
      m_driveGroup(new QGroupBox(tr("Drive Configuration"), this)), m_target(new QComboBox(this)),
      m_mode(new QComboBox(this)), m_versionCaption(new QLabel(tr("DB Version:"), this)),
      m_version(new QLabel(this)), m_parameter(new QLineEdit(this)), m_unitsValue(new QLabel(this)),
      m_treeCaption(new QLabel(tr("Available &Target Parameters:"), this)), m_tree(new QTreeView(this))
{
    m_target->setObjectName(QStringLiteral("target"));
    m_mode->setObjectName(QStringLiteral("mode"));
    m_parameter->setObjectName(QStringLiteral("parameter"));
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setModel(m_model);
    // A signal-to-signal connection relays each announcement to the shared object, so listeners
    // need not reach a particular dialog.
    connect(this, &CDlgParameterBase::writeWindowOffered, &ParameterDialogNews::instance(),
            &ParameterDialogNews::writeWindowOffered);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeCaption->setBuddy(m_tree);

    auto* form = new QFormLayout(m_driveGroup);
    auto* targetLabel = new QLabel(tr("Ta&rget:"), m_driveGroup);
    targetLabel->setBuddy(m_target);
    auto* modeLabel = new QLabel(tr("&Mode:"), m_driveGroup);
    modeLabel->setBuddy(m_mode);
    form->addRow(targetLabel, m_target);
    form->addRow(modeLabel, m_mode);

    m_target->addItems(DriveModels::displayNames());

    // initialise blocks these signals while it sets the starting rows, so it can order the
    // database steps itself.
    connect(m_target, &QComboBox::currentIndexChanged, this, &CDlgParameterBase::onTargetChanged);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &CDlgParameterBase::onModeChanged);
    connect(m_tree, &QTreeView::expanded, this, &CDlgParameterBase::onExpanded);
    connect(m_tree, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { itemDoubleClicked(index.data().toString()); });
    connect(m_parameter, &QLineEdit::textEdited, this, &CDlgParameterBase::onTextEdited);
}

CDlgParameterBase::~CDlgParameterBase() = default;

void CDlgParameterBase::setDatabaseFolder(const QString& folder)
{
    m_database->setFolder(folder);
}

void CDlgParameterBase::setProtocolId(int id)
{
    m_protocolId = id;
    m_database->setProtocolId(id);
}

void CDlgParameterBase::showEvent(QShowEvent* event)
{
    // Runs on every show, but initialise returns early after the first, so a reshown dialog keeps
    // its current choices.
    initialise();
    QDialog::showEvent(event);
}

void CDlgParameterBase::initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CDlgParameterBase::onCurrentChanged);

    // Row 0 is shown first; its own modes are offered rather than another model's.
    {
        const QSignalBlocker targetBlock(m_target);
        m_target->setCurrentIndex(0);
    }
    fillModes(0);
    m_database->setModelRow(0);
    m_database->setFilter(DriveModels::model(0).initialFilter);

    // Restored only when a choice was remembered and its row is within the model count; a mode
    // entry out of range keeps the model's initial filter.
    const SelectionMemory& memory = SelectionMemory::instance();
    if (memory.set && memory.targetRow >= 0 && memory.targetRow < DriveModels::kCount) {
        {
            const QSignalBlocker targetBlock(m_target);
            m_target->setCurrentIndex(memory.targetRow);
        }
        fillModes(memory.targetRow);
        m_parameter->clear();
        m_database->setModelRow(memory.targetRow);
        m_database->setFilter(DriveModels::model(memory.targetRow).initialFilter);
        if (memory.modeEntry >= 0 && memory.modeEntry < m_mode->count()) {
            const QSignalBlocker modeBlock(m_mode);
            m_mode->setCurrentIndex(memory.modeEntry);
            m_database->setFilter(DriveModels::model(memory.targetRow).modes[memory.modeEntry].filter);
        }
    }
    // Emitted once the target is settled, so listeners hear about the model actually shown,
    // whether remembered or row 0.
    emit writeWindowOffered(DriveModels::model(m_database->modelRow()).writeWindowOffered);
    loadMenuList();
    finishOpening();
}

void CDlgParameterBase::fillModes(int row)
{
    // Blocked so that adding the first entry does not fire onModeChanged and reload the menu list
    // mid-refill.
    const QSignalBlocker block(m_mode);
    m_mode->clear();
    for (const DriveModels::ModeEntry& entry : DriveModels::model(row).modes)
        m_mode->addItem(entry.text);
    m_mode->setCurrentIndex(0);
}

void CDlgParameterBase::loadMenuList()
{
    {
        // The wait cursor lasts only through LoadMenuList and is gone before the labels and tree
        // update.
        const WaitCursor wait;
        m_database->LoadMenuList();
    }
    m_version->setText(m_database->version());
    if (QStandardItem* root = m_database->root())
        m_tree->expand(root->index());
}

void CDlgParameterBase::onTargetChanged(int row)
{
    // QComboBox reports -1 when it is emptied; that report is ignored.
    if (row < 0)
        return;
    // Modes are refilled and the filter is reset to the new model's initial one, so a mode from
    // the old model never applies.
    fillModes(row);
    m_database->setModelRow(row);
    m_database->setFilter(DriveModels::model(row).initialFilter);
    m_parameter->clear();
    emit writeWindowOffered(DriveModels::model(row).writeWindowOffered);
    loadMenuList();
}

void CDlgParameterBase::onModeChanged(int entry)
{
    const auto& modes = DriveModels::model(m_database->modelRow()).modes;
    if (entry < 0 || entry >= static_cast<int>(modes.size()))
        return;
    m_database->setFilter(modes[static_cast<std::size_t>(entry)].filter);
    loadMenuList();
}

void CDlgParameterBase::onExpanded(const QModelIndex& index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    // loadMenuList expands the root itself; only deeper items load their children through
    // OpenItem.
    if (!item || item == m_database->root())
        return;
    const WaitCursor wait;
    m_database->OpenItem(item);
}

void CDlgParameterBase::onCurrentChanged(const QModelIndex& index)
{
    const ParamDatabase::Selection selection = m_database->Select(index.data().toString());
    // Selecting anything that is not a parameter leaves the box, description and units as they
    // were.
    if (!selection.isParameter)
        return;
    m_parameter->setText(selection.parameterText);
    m_description = selection.description;
    m_units = selection.units;
    m_unitsValue->setText(m_units);
    descriptionChanged(m_description);
}

void CDlgParameterBase::onTextEdited()
{
    // Typing by hand breaks the link to the tree selection, so the description and units taken
    // from it are dropped.
    m_description.clear();
    m_units.clear();
    m_unitsValue->clear();
    descriptionChanged(QString());
}

void CDlgParameterBase::rememberSelection() const
{
    // Written to the shared memory that initialise reads on the first show of the next dialog.
    SelectionMemory& memory = SelectionMemory::instance();
    memory.set = true;
    memory.targetRow = m_target->currentIndex();
    memory.modeEntry = m_mode->currentIndex();
}
