/*
 * Checks what an installed tree gives the desktop, and records each problem as a GoogleTest
 * failure instead of stopping the caller. External validators (desktop-file-validate, xmllint,
 * update-mime-database, man) are started through run, with their exit codes and output inspected.
 * The desktop entry is parsed into a key map, and the shared-mime-info XML into MimeType records
 * by readMimeTypes, which both expectDesktopEntry and expectMimeTypes use. Icons are checked by
 * parsing the SVG and counting pixel colours in each PNG. An ASSERT inside a helper returns from
 * that helper only, so the test calling it goes on to its next check.
 */
#include "desktopchecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace desktopchecks {

namespace {

// Each size names both the hicolor folder (e.g. "48x48") and the pixel width and height expected
// of the PNG in it.
const QStringList kIconSizes = {QStringLiteral("16"), QStringLiteral("32"),  QStringLiteral("48"),
                                QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")};

// Gives an empty string when the file cannot be opened, so a later contains() check fails instead
// of the test stopping.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Looks the tool up on PATH. A missing tool is a non-fatal failure, and the empty path is still
// returned to the caller.
QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing: scripts/bootstrap installs it";
    return path;
}

// The MIME types a shared-mime-info file defines, with the rules these tests look at.
struct MimeType
{
    // Parallel to globWeights: the weight of globs[i] is globWeights[i].
    QStringList globs;
    QList<int> globWeights;
    QString rootNamespace;
    QString rootLocalName;
    // Set only when a root-XML element was seen, since an empty namespace or local name alone
    // cannot tell that apart.
    bool hasRootXml = false;
    bool hasMagic = false;
    QStringList subClassOf;
    QString comment;
};

// Streams start elements only. Each mime-type element opens an entry keyed by its type attribute,
// and every later rule element belongs to the most recent one. If the XML is malformed, the
// entries read so far are still returned.
QMap<QString, MimeType> readMimeTypes(const QString& path)
{
    QMap<QString, MimeType> types;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&f);
    QString current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const QStringView name = xml.name();
        if (name == u"mime-type") {
            current = a.value(QLatin1String("type")).toString();
            // operator[] creates an empty entry, so a type with no rules still shows up in
            // contains().
            types[current];
        } else if (current.isEmpty()) {
            // Skips rule elements before the first mime-type, and those under a mime-type with no
            // type attribute, since current is then empty.
            continue;
        } else if (name == u"glob") {
            types[current].globs << a.value(QLatin1String("pattern")).toString();
            // An absent weight counts as 50. A non-numeric one becomes 0 through toInt().
            types[current].globWeights
                << (a.hasAttribute(QLatin1String("weight")) ? a.value(QLatin1String("weight")).toInt() : 50);
        } else if (name == u"root-XML") {
            types[current].hasRootXml = true;
            types[current].rootNamespace = a.value(QLatin1String("namespaceURI")).toString();
            types[current].rootLocalName = a.value(QLatin1String("localName")).toString();
        } else if (name == u"magic") {
            types[current].hasMagic = true;
        } else if (name == u"sub-class-of") {
            types[current].subClassOf << a.value(QLatin1String("type")).toString();
        } else if (name == u"comment" && !a.hasAttribute(QLatin1String("xml:lang"))) {
            types[current].comment = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

// Splits a semicolon list and drops empty items: "a;b;" gives ["a", "b"], and a missing key gives
// an empty list.
QStringList entryList(const QMap<QString, QString>& entry, const QString& key)
{
    return entry.value(key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

QProcessEnvironment withoutFolderVariables()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VARNESK_PLUGIN_DIR"));
    env.remove(QStringLiteral("VARNESK_INSTALL_DIR"));
    // Offscreen lets the children start a Qt GUI with no display present.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
    // The program's own leak report is not what these tests check.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// Reads stdout and stderr only after the process has ended, so everything it wrote has been
// buffered by then.
ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    ProcessRun r;
    r.finished = p.waitForFinished(timeoutMs);
    // On timeout the child is killed and waited for again, so the output read below is complete.
    // finished stays false to tell this apart from a normal end.
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    // A crash or a kill gives -1, so it cannot pass as exit code 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

void expectDesktopEntry(const QString& share, const QString& bin)
{
    const QString path = share + QStringLiteral("/applications/varnesk.desktop");
    // A missing entry ends this helper here, because every check below reads the file.
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    const ProcessRun valid =
        run(tool("desktop-file-validate"), {path}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString() << valid.err.toStdString();
    // The validator passes warnings with status 0; an entry of ours has none.
    EXPECT_EQ(valid.out.trimmed(), QString()) << valid.out.toStdString();

    // Keeps lines of the form key=value. Group headers, blank lines and lines starting with '='
    // are skipped. A repeated key keeps its last value, while localized keys such as Name[de] stay
    // separate keys.
    QMap<QString, QString> entry;
    for (const QString& line : readText(path).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entry.insert(line.left(eq), line.mid(eq + 1));
    }
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Varnesk"));
    // Exec names a program the tree holds, and takes the one file it is given.
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
    // Fatal, so exec[0] and exec[1] exist below.
    ASSERT_EQ(exec.size(), 2) << entry.value(QStringLiteral("Exec")).toStdString();
    EXPECT_TRUE(QFileInfo(bin + QLatin1Char('/') + exec[0]).isExecutable()) << exec[0].toStdString();
    EXPECT_EQ(exec[1], QStringLiteral("%f"));
    EXPECT_EQ(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // The icon it names is in the tree's hicolor theme.
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/") +
                                  entry.value(QStringLiteral("Icon")) + QStringLiteral(".svg")));
    // Every file type it opens is one the tree's MIME file defines, and both of ours are there.
    const QMap<QString, MimeType> types = readMimeTypes(share + QStringLiteral("/mime/packages/varnesk.xml"));
    // The types come from the semicolon list in MimeType, with a trailing ';' ignored.
    const QStringList opened = entryList(entry, QStringLiteral("MimeType"));
    EXPECT_EQ(opened.size(), 2) << entry.value(QStringLiteral("MimeType")).toStdString();
    for (const QString& type : opened)
        EXPECT_TRUE(types.contains(type)) << type.toStdString();
    // Window managers group the windows under the entry by their WM_CLASS class, which Qt
    // takes from the application name the program sets.
    EXPECT_EQ(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("Varnesk"));
}

void expectIcons(const QString& share)
{
    const QString hicolor = share + QStringLiteral("/icons/hicolor");
    // isValid() is false when the SVG cannot be read or parsed.
    QSvgRenderer svg(hicolor + QStringLiteral("/scalable/apps/varnesk.svg"));
    EXPECT_TRUE(svg.isValid());
    for (const QString& size : kIconSizes) {
        // %2 is used twice: size "48" gives ".../48x48/apps/varnesk.png".
        const QString path = QStringLiteral("%1/%2x%2/apps/varnesk.png").arg(hicolor, size);
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(size.toInt(), size.toInt())) << path.toStdString();
        // A drawn picture: a dark screen with a bright green trace on it, not an empty square.
        int dark = 0;
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Translucent pixels (alpha below 200 of 255), such as antialiased edges, count as
                // neither dark nor green.
                if (c.alpha() < 200)
                    continue;
                // Green is tested first, so a pixel counts once at most. For example, (40, 200,
                // 60) is green because 200 > 150 and 200 > 80.
                if (c.green() > 150 && c.green() > 2 * c.red())
                    ++green;
                else if (c.lightness() < 50)
                    ++dark;
            }
        // For 48x48 the area is 2304, so more than 230 dark pixels and more than 23 green ones are
        // required.
        const int area = image.width() * image.height();
        EXPECT_GT(dark, area / 10) << path.toStdString();
        EXPECT_GT(green, area / 100) << path.toStdString();
    }
}

void expectMimeTypes(const QString& share, const QString& scopeFile)
{
    const QString path = share + QStringLiteral("/mime/packages/varnesk.xml");
    // --noout prints nothing for a well-formed file, so only the exit code and stderr matter.
    const ProcessRun lint =
        run(tool("xmllint"), {QStringLiteral("--noout"), path}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();

    const QMap<QString, MimeType> types = readMimeTypes(path);
    // Fatal, so the value() calls below return real entries and not default ones.
    ASSERT_TRUE(types.contains(QStringLiteral("application/x-varnesk-scope")));
    ASSERT_TRUE(types.contains(QStringLiteral("application/x-varnesk-data")));
    const MimeType scope = types.value(QStringLiteral("application/x-varnesk-scope"));
    const MimeType data = types.value(QStringLiteral("application/x-varnesk-data"));
    EXPECT_FALSE(scope.comment.isEmpty());
    EXPECT_FALSE(data.comment.isEmpty());

    // The scope type knows a saved scope file by its name and by its content: the name
    // matches a glob, and the first element after the XML declaration is the root-XML rule's.
    const QString fileName = QFileInfo(scopeFile).fileName();
    // The glob is matched against the bare file name, not the path. Since the converted pattern is
    // anchored, "*.sco" must match the whole name.
    bool globMatches = false;
    for (const QString& glob : scope.globs)
        globMatches = globMatches || QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob))
                                         .match(fileName)
                                         .hasMatch();
    EXPECT_TRUE(globMatches) << scope.globs.join(u' ').toStdString();
    QFile file(scopeFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << scopeFile.toStdString();
    // peek() does not move the read position, so the reader below still sees the XML declaration.
    EXPECT_TRUE(file.peek(5) == "<?xml");
    QXmlStreamReader xml(&file);
    // Skips the declaration and lands on the root element, whose name and namespace the root-XML
    // rule has to match.
    ASSERT_TRUE(xml.readNextStartElement()) << xml.errorString().toStdString();
    ASSERT_TRUE(scope.hasRootXml);
    EXPECT_EQ(xml.name().toString(), scope.rootLocalName);
    EXPECT_EQ(xml.namespaceUri().toString(), scope.rootNamespace);
    // Content rules of XML types apply only to types below application/xml.
    EXPECT_TRUE(scope.subClassOf.contains(QStringLiteral("application/xml")));

    // ".dat" is too common a name to claim strongly, and an old data file has no signature.
    EXPECT_EQ(data.globs, QStringList{QStringLiteral("*.dat")});
    // Fatal before globWeights[0] is indexed.
    ASSERT_EQ(data.globWeights.size(), 1);
    // Below the default weight of 50 that readMimeTypes fills in.
    EXPECT_LT(data.globWeights[0], 50);
    EXPECT_FALSE(data.hasMagic);
    EXPECT_FALSE(data.hasRootXml);

    // shared-mime-info's own compiler takes the file, as the system's trigger will run it.
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // Unlike tool(), a missing compiler is fatal here, because the checks on the compiled files
    // below would be meaningless.
    ASSERT_FALSE(compiler.isEmpty()) << "update-mime-database is missing: scripts/bootstrap installs it";
    // The database is compiled into a temporary folder, removed on destruction, so the system's
    // own database is never touched.
    QTemporaryDir database;
    ASSERT_TRUE(database.isValid());
    // update-mime-database reads the definitions from the packages subfolder of the folder it is
    // given.
    ASSERT_TRUE(QDir().mkpath(database.filePath(QStringLiteral("packages"))));
    ASSERT_TRUE(QFile::copy(path, database.filePath(QStringLiteral("packages/varnesk.xml"))));
    const ProcessRun compiled = run(compiler, {database.path()}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
    // The compiled namespace table names the root local name followed by the type, which ties the
    // root element Scope to the scope type.
    EXPECT_TRUE(readText(database.filePath(QStringLiteral("XMLnamespaces")))
                    .contains(QStringLiteral(" Scope application/x-varnesk-scope")));
    EXPECT_TRUE(readText(database.filePath(QStringLiteral("globs2")))
                    .contains(QStringLiteral("application/x-varnesk-data:*.dat")));
}

void expectManPages(const QString& share)
{
    const QString man = tool("man");
    // Each page holds its program's switches as its --help prints them.
    const QList<QPair<QString, QStringList>> pages = {
        {QStringLiteral("varnesk"),
         {QStringLiteral("/nosplash"), QStringLiteral("/regserver"), QStringLiteral("/unregserver"),
          QStringLiteral("-Automation"), QStringLiteral("FILE.sco")}},
        {QStringLiteral("varnesk-tool"),
         {QStringLiteral("read PARAM"), QStringLiteral("--protocol sim|tcp|rtu"),
          QStringLiteral("--node ADDR")}},
        {QStringLiteral("varnesk-drivesim"),
         {QStringLiteral("--tcp HOST:PORT"), QStringLiteral("--parity none|odd|even"),
          QStringLiteral("--silent")}},
    };
    // A width of 200 keeps the NAME line and each switch on one line. The C locale keeps the
    // headings in English. Without a pager, man writes straight to the captured stdout.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("MANPAGER"));
    env.remove(QStringLiteral("PAGER"));
    for (const auto& [program, switches] : pages) {
        const QString path = share + QStringLiteral("/man/man1/") + program + QStringLiteral(".1.gz");
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << path.toStdString();
        // A gzip stream starts with the bytes 1f 8b, so a page installed uncompressed fails here.
        EXPECT_TRUE(page.read(2) == QByteArray("\x1f\x8b")) << path.toStdString() << " is not gzip";
        // -l makes man read the given path as a page file instead of searching its manual path.
        const ProcessRun shown = run(man, {QStringLiteral("-l"), path}, env);
        EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        // Any warning man prints, even with status 0, counts as a failure.
        EXPECT_EQ(shown.err, QString()) << shown.err.toStdString();
        QString text = shown.out;
        // Removes each character that is followed by a backspace, which is how man draws bold.
        text.remove(QRegularExpression(QStringLiteral(".\\x08"))); // overstrike bold
        // The hyphen U+2010 and the minus U+2212 become '-', so switches such as "--node ADDR"
        // match as typed.
        text.replace(QChar(0x2010), QLatin1Char('-')).replace(QChar(0x2212), QLatin1Char('-'));
        // The NAME heading is followed by a seven-space indent, the program's name and " - ".
        EXPECT_TRUE(text.contains(QStringLiteral("NAME\n       ") + program + QStringLiteral(" - ")))
            << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("SYNOPSIS"))) << text.left(300).toStdString();
        for (const QString& s : switches)
            EXPECT_TRUE(text.contains(s)) << program.toStdString() << ": " << s.toStdString();
    }
}

// env is taken by value, so these removals never reach the caller's copy.
void expectProgramHelp(const QString& bin, QProcessEnvironment env)
{
    // No display of any kind: a QApplication would fail to start here.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Without QT_QPA_PLATFORM the offscreen setting from withoutFolderVariables is gone, so --help
    // must work with no platform at all.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        // Each of the two options gets its own run with a 60 s limit. A hang shows up as finished
        // being false.
        const ProcessRun help = run(bin + QStringLiteral("/varnesk"), {option}, env, 60000);
        EXPECT_TRUE(help.finished);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        // The text must start with the usage line, not with a warning printed on stdout first.
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: varnesk "))) << help.out.toStdString();
        for (const char* s :
             {"/regserver", "/unregserver", "-Automation", "/nosplash", "FILE.sco", "FILE.dat"})
            EXPECT_TRUE(help.out.contains(QLatin1String(s))) << s;
    }
}

} // namespace desktopchecks
