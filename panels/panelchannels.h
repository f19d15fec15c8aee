#pragma once

#include "documentfollower.h"
#include "knobtracking.h"

#include "capture/channelid.h"
#include "files/chartrecorderdoc.h"

#include <QWidget>

#include <functional>
#include <vector>

class CAddressEdit;
class CChannel;
class CKnob;
class CKnobTip;
class CNumEdit;
class CStateButton;
class PanelHost;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
enum class RunState : std::int32_t;

// The "Analog Channels" panel: edits one of the active scope's analog channels at a time
// (parameter, node address, enable, colour, offset and scaling) through the scope model.
// CPanelDigiChannels is the same panel over the four digital channels, with the
// differences of that set as data.
class CPanelChannels : public QWidget
{
    Q_OBJECT

public:
    CPanelChannels(PanelHost& host, ChannelId::Set set, QWidget* parent = nullptr);
    ~CPanelChannels() override;

    ChannelId::Set channelSet() const { return m_set; }
    int channelCount() const;

    // Fills the controls from the active scope's selected channel.
    void Refresh();
    // Follows `doc`, the scope that became active (null: none).
    void Bind(CChartRecorderDoc* doc) { m_follower.follow(doc); }
    // The active scope's run state changed: an enabled channel's source is locked while recording.
    void OnRunState(RunState state);
    // Selects channel `index` of this set as its button would.
    void SelectChannel(int index);
    int selectedIndex() const;

    // The knobs' tip while it is attached (analog panel, until the user has seen it enough).
    CKnobTip* knobTip() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct SetLook;
    static const SetLook& LookOf(ChannelId::Set set);

    void buildControls();
    // The controls' groups, one function each: the channel buttons, the channel's settings form
    // (with its parameter rows and node row), and offset and scaling.
    QLayout* buildChannelButtons();
    QLayout* buildForm();
    void buildParameterRows(QGridLayout& form, int& row);
    void buildNodeRow(QGridLayout& form, int& row);
    QLayout* buildDials();
    CChartRecorderDoc* document() const;
    ChannelId channelId(int index) const;
    ChannelId selectedId() const;
    bool recording() const { return m_recording; }

    // Fills every control from the selected channel.
    void fillControls();
    // Reads the parameter box as typed; `autoEnable` switches a channel on that gets a
    // parameter.
    void InterpretParameterText(bool autoEnable);
    void OnChannelButton(int index);
    void OnEnabledPressed(bool on);
    void OnOffsetKnob(int position);
    void OnScalingKnob(int position);
    void OnOffsetBox(double value);
    void OnScalingBox(double value);
    void OnBrowse();
    void OnColour();
    void OnClear();
    void OnDescriptionEdited();
    void OnAddressEdited();

    // The reason the model refused a typed parameter, beside the box; nothing when applied.
    void ShowRefusal(const CChartRecorderDoc::EditResult& result);
    // An address the user typed goes to the channel it was typed for.
    void StoreTypedAddress(ChannelId id);
    // Follows the active scope's announcements, so that edits made elsewhere show.
    void ObserveDocument();
    void Follow(CChartRecorderDoc& doc);
    int selectionOf(const CChartRecorderDoc& doc) const;
    void ShowColour(std::uint32_t colour);

    PanelHost& m_host;
    ChannelId::Set m_set;
    const SetLook& m_look;

    int m_selected = 0;
    bool m_loading = false;
    bool m_recording = false;
    // Set while the panel's own command runs: its announcement needs no refill.
    bool m_editing = false;
    DocumentFollower m_follower{*this, [this](CChartRecorderDoc& doc) { Follow(doc); }};
    // The address the control was last filled with or stored.
    QString m_shownAddress;
    OffsetKnobTracking m_offsetTracking;
    ScalingKnobTracking m_scalingTracking;

    std::vector<CStateButton*> m_channelButtons;
    CStateButton* m_enabled = nullptr;
    QLabel* m_sourceCaption = nullptr;
    QLineEdit* m_parameter = nullptr;
    QLabel* m_refusal = nullptr;
    QToolButton* m_browse = nullptr;
    QLineEdit* m_description = nullptr;
    CAddressEdit* m_address = nullptr;
    QToolButton* m_colour = nullptr;
    CKnob* m_offsetKnob = nullptr;
    CNumEdit* m_offsetBox = nullptr;
    CKnob* m_scalingKnob = nullptr;
    CNumEdit* m_scalingBox = nullptr;
    QPushButton* m_clear = nullptr;
    // Caption and value of the application, project and drive names.
    std::vector<QLabel*> m_applicationTexts;
    std::vector<QLabel*> m_applicationValues;
    CKnobTip* m_tip = nullptr;
};

class CPanelDigiChannels final : public CPanelChannels
{
    Q_OBJECT

public:
    explicit CPanelDigiChannels(PanelHost& host, QWidget* parent = nullptr)
        : CPanelChannels(host, ChannelId::Set::Digital, parent)
    {
    }
};
