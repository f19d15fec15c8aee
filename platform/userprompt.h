#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Every message box, question and file, colour or font choice the program puts to
// its user goes through the installed UserPrompt. The GUI installs the Qt one, the
// headless tool one that writes to standard error, tests a scripted one.
class UserPrompt
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Error,
        Question,
        Stop
    };

    struct FileRequest
    {
        QString title;
        QString filter;        // as the program states it: "Scope File (*.sco) | *.sco||"
        QString folder;        // starting folder, or a starting path with a pattern
        QString fileName;      // proposed name (save)
        QString defaultSuffix; // without the dot
        bool mustExist = true; // open
        // Check boxes shown in the dialog below the file name, in order, e.g. "Save the
        // trace data to this file."; each with its initial state.
        struct CheckBox
        {
            QString text;
            bool checked = false;
        };
        std::vector<CheckBox> checkBoxes;
        // Open only: the text to preview for the selected name, or nothing to leave the
        // preview as it was. Without it the dialog has no preview.
        std::function<std::optional<QString>(const QString&)> preview;
    };
    struct FileAnswer
    {
        QString path; // empty when cancelled
        // The final state of each of the request's check boxes, in the request's order.
        std::vector<bool> checked;

        bool isChecked(std::size_t box) const { return box < checked.size() && checked[box]; }
    };
    struct FontChoice
    {
        QString name;
        int pointSize = 8;
        int weight = 400; // 400 normal, 700 bold
        bool italic = false;
    };

    virtual ~UserPrompt() = default;

    virtual void message(const QString& text, Icon icon = Icon::Warning) = 0;
    // Yes/No; true for Yes.
    virtual bool question(const QString& text, Icon icon = Icon::Question) = 0;
    // OK/Cancel; true for OK.
    virtual bool okCancel(const QString& text, Icon icon = Icon::Question) = 0;
    enum class Choice
    {
        Yes,
        No,
        Cancel
    };
    virtual Choice yesNoCancel(const QString& text, Icon icon = Icon::Question) = 0;
    // Yes/No with a "Do not ask again" box; `doNotAskAgain` comes back as the box was left.
    virtual bool questionWithHide(const QString& text, bool& doNotAskAgain, Icon icon = Icon::Question) = 0;
    virtual FileAnswer openFile(const FileRequest& request) = 0;
    virtual FileAnswer saveFile(const FileRequest& request) = 0;
    // Colours are 0x00BBGGRR.
    virtual std::optional<std::uint32_t> chooseColour(std::uint32_t initial) = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;

    // The installed prompt; a HeadlessUserPrompt until someone installs another.
    static UserPrompt& current();
    // Installs `prompt` (not owned; nullptr restores the headless one). Returns the previous.
    static UserPrompt* install(UserPrompt* prompt);

    // Splits a filter as the program writes it ("Name (*.a) | *.a;*.b||") into the
    // name/pattern pairs a file dialog shows.
    static QStringList filterToNameFilters(const QString& filter);
    // The initial states of a request's check boxes: what a dialog that shows none answers.
    static std::vector<bool> initialChecks(const FileRequest& request);
};

// Writes every text to standard error and answers No / Cancel / nothing (No to Yes/No/Cancel).
class HeadlessUserPrompt final : public UserPrompt
{
public:
    void message(const QString& text, Icon icon) override;
    bool question(const QString& text, Icon icon) override;
    bool okCancel(const QString& text, Icon icon) override;
    Choice yesNoCancel(const QString& text, Icon icon) override;
    bool questionWithHide(const QString& text, bool& doNotAskAgain, Icon icon) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
};

// Records everything shown and answers from queues; an empty queue answers
// No / Cancel / nothing. Installs itself for its lifetime.
class ScriptedUserPrompt final : public UserPrompt
{
public:
    struct Shown
    {
        enum class Kind
        {
            Message,
            Question,
            OkCancel,
            YesNoCancel,
            OpenFile,
            SaveFile,
            Colour,
            Font
        } kind;
        QString text; // the message, or the dialog title
        Icon icon = Icon::None;
    };

    ScriptedUserPrompt();
    ~ScriptedUserPrompt() override;
    ScriptedUserPrompt(const ScriptedUserPrompt&) = delete;
    ScriptedUserPrompt& operator=(const ScriptedUserPrompt&) = delete;

    std::deque<bool> answers;       // question, okCancel and questionWithHide
    std::deque<Choice> choices;     // yesNoCancel; empty answers Cancel
    std::deque<bool> doNotAskAgain; // questionWithHide's box
    std::deque<FileAnswer> files;   // openFile and saveFile
    std::deque<std::optional<std::uint32_t>> colours;
    std::deque<std::optional<FontChoice>> fonts;
    std::vector<Shown> shown;
    std::vector<FileRequest> fileRequests;

    // The texts of every message and question, in order.
    QStringList texts() const;

    void message(const QString& text, Icon icon) override;
    bool question(const QString& text, Icon icon) override;
    bool okCancel(const QString& text, Icon icon) override;
    Choice yesNoCancel(const QString& text, Icon icon) override;
    bool questionWithHide(const QString& text, bool& doNotAskAgain, Icon icon) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;

private:
    bool nextAnswer(Shown::Kind kind, const QString& text, Icon icon);
    FileAnswer nextFile(Shown::Kind kind, const FileRequest& request);

    UserPrompt* m_previous = nullptr;
};
