#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A pane layout file: XML holding, per named section ("MyLayout", "DefaultLayout",
// "ProjectLayout"), the panes the layout knows and the window's dock state.
namespace LayoutFile {

inline constexpr const char* kUserFileName = "Varnesk Layout.xml";
inline constexpr const char* kDefaultFileName = "DefaultLayout.xml";
inline constexpr const char* kUserSection = "MyLayout";
inline constexpr const char* kDefaultSection = "DefaultLayout";
inline constexpr const char* kProjectSection = "ProjectLayout";

struct Layout
{
    QList<int> paneIds;
    QByteArray dockState;

    bool hasPane(int id) const { return paneIds.contains(id); }
};

// The section's layout; nothing when the file or section is missing or unreadable.
std::optional<Layout> read(const QString& path, const QString& section);
// Writes the section, keeping the file's other sections; makes the file writable and
// creates its folder first. False when the file cannot be written.
bool write(const QString& path, const QString& section, const Layout& layout);

// "x.sco" -> "x.xml".
QString projectLayoutPath(const QString& scopePath);

} // namespace LayoutFile
