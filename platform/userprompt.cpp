/*
 * Keeps one process-wide UserPrompt: install sets it and returns the one it replaced, and current
 * falls back to a headless prompt when none is set. The headless prompt prints to stderr and gives
 * the negative answer. ScriptedUserPrompt installs itself for its lifetime, records each prompt
 * shown and answers from queues filled in beforehand.
 */
#include "userprompt.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

HeadlessUserPrompt& headless()
{
    static HeadlessUserPrompt prompt;
    return prompt;
}

UserPrompt* installed = nullptr;

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

UserPrompt& UserPrompt::current()
{
    return installed ? *installed : headless();
}

// Returns the prompt replaced so the caller can put it back; installing nullptr returns to the
// headless prompt.
UserPrompt* UserPrompt::install(UserPrompt* prompt)
{
    UserPrompt* previous = installed;
    installed = prompt;
    return previous;
}

QStringList UserPrompt::filterToNameFilters(const QString& filter)
{
    // "Name (*.a) | *.a;*.b||": name and pattern pairs separated by "|", ended by "||".
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Worked: "Text (*.txt)|*.txt;*.log||" splits into "Text (*.txt)", "*.txt;*.log", "", ""; the
    // first pair gives "Text (*.txt *.log)", since the name's trailing parenthesised part is
    // dropped and the pattern list replaces it, and the empty pair ends the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() || patterns.isEmpty())
            break;
        QString shown = name;
        shown.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        out << QStringLiteral("%1 (%2)").arg(shown,
                                             QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')));
    }
    return out;
}

void HeadlessUserPrompt::message(const QString& text, Icon)
{
    printLine(text);
}

bool HeadlessUserPrompt::question(const QString& text, Icon)
{
    printLine(text + QStringLiteral(" [answered No]"));
    return false;
}

bool HeadlessUserPrompt::okCancel(const QString& text, Icon)
{
    printLine(text + QStringLiteral(" [answered Cancel]"));
    return false;
}

// Unlike okCancel's refusal, this answers No rather than Cancel.
UserPrompt::Choice HeadlessUserPrompt::yesNoCancel(const QString& text, Icon)
{
    printLine(text + QStringLiteral(" [answered No]"));
    return Choice::No;
}

// doNotAskAgain is left as the caller set it.
bool HeadlessUserPrompt::questionWithHide(const QString& text, bool&, Icon icon)
{
    return question(text, icon);
}

UserPrompt::FileAnswer HeadlessUserPrompt::openFile(const FileRequest&)
{
    return {};
}

UserPrompt::FileAnswer HeadlessUserPrompt::saveFile(const FileRequest&)
{
    return {};
}

std::optional<std::uint32_t> HeadlessUserPrompt::chooseColour(std::uint32_t)
{
    return std::nullopt;
}

std::optional<UserPrompt::FontChoice> HeadlessUserPrompt::chooseFont(const FontChoice&)
{
    return std::nullopt;
}

// Installs itself at once and restores the replaced prompt on destruction, so nested scripted
// prompts must be destroyed in reverse order.
ScriptedUserPrompt::ScriptedUserPrompt() : m_previous(UserPrompt::install(this)) {}

ScriptedUserPrompt::~ScriptedUserPrompt()
{
    UserPrompt::install(m_previous);
}

// Only message-box texts; file, colour and font prompts are left out.
QStringList ScriptedUserPrompt::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == Shown::Kind::Message || s.kind == Shown::Kind::Question ||
            s.kind == Shown::Kind::OkCancel || s.kind == Shown::Kind::YesNoCancel)
            out << s.text;
    return out;
}

void ScriptedUserPrompt::message(const QString& text, Icon icon)
{
    shown.push_back({Shown::Kind::Message, text, icon});
}

bool ScriptedUserPrompt::nextAnswer(Shown::Kind kind, const QString& text, Icon icon)
{
    shown.push_back({kind, text, icon});
    // An empty queue answers false, so unscripted questions read as No or Cancel.
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedUserPrompt::question(const QString& text, Icon icon)
{
    return nextAnswer(Shown::Kind::Question, text, icon);
}

bool ScriptedUserPrompt::okCancel(const QString& text, Icon icon)
{
    return nextAnswer(Shown::Kind::OkCancel, text, icon);
}

UserPrompt::Choice ScriptedUserPrompt::yesNoCancel(const QString& text, Icon icon)
{
    shown.push_back({Shown::Kind::YesNoCancel, text, icon});
    if (choices.empty())
        return Choice::Cancel;
    const Choice choice = choices.front();
    choices.pop_front();
    return choice;
}

bool ScriptedUserPrompt::questionWithHide(const QString& text, bool& hide, Icon icon)
{
    // The hide queue is consumed only when it holds a value; otherwise hide keeps the caller's
    // value. The question is recorded as a plain Question.
    if (!doNotAskAgain.empty()) {
        hide = doNotAskAgain.front();
        doNotAskAgain.pop_front();
    }
    return nextAnswer(Shown::Kind::Question, text, icon);
}

UserPrompt::FileAnswer ScriptedUserPrompt::nextFile(Shown::Kind kind, const FileRequest& request)
{
    shown.push_back({kind, request.title, Icon::None});
    // The whole request is kept so tests can check its title, filter and boxes; an empty file
    // queue gives a default FileAnswer.
    fileRequests.push_back(request);
    if (files.empty())
        return {};
    FileAnswer answer = files.front();
    files.pop_front();
    return answer;
}

UserPrompt::FileAnswer ScriptedUserPrompt::openFile(const FileRequest& request)
{
    return nextFile(Shown::Kind::OpenFile, request);
}

UserPrompt::FileAnswer ScriptedUserPrompt::saveFile(const FileRequest& request)
{
    return nextFile(Shown::Kind::SaveFile, request);
}

std::optional<std::uint32_t> ScriptedUserPrompt::chooseColour(std::uint32_t)
{
    shown.push_back({Shown::Kind::Colour, QString(), Icon::None});
    if (colours.empty())
        return std::nullopt;
    auto answer = colours.front();
    colours.pop_front();
    return answer;
}

std::optional<UserPrompt::FontChoice> ScriptedUserPrompt::chooseFont(const FontChoice&)
{
    shown.push_back({Shown::Kind::Font, QString(), Icon::None});
    if (fonts.empty())
        return std::nullopt;
    // A queued empty entry stands for a cancelled dialog and is consumed just like a chosen font.
    const bool chosen = fonts.front().has_value();
    const FontChoice answer = chosen ? *fonts.front() : FontChoice{};
    fonts.pop_front();
    if (!chosen)
        return std::nullopt;
    return answer;
}

// The states the request's boxes start with, in request order.
std::vector<bool> UserPrompt::initialChecks(const FileRequest& request)
{
    std::vector<bool> states;
    for (const FileRequest::CheckBox& box : request.checkBoxes)
        states.push_back(box.checked);
    return states;
}
