/*
 * Walks a parsed XML document with one cursor held in a single function-local static, so every
 * CXMLReader reads and moves the same document and position. Load parses a file and puts the
 * cursor on the document element. The move methods replace the cursor with a child, sibling or
 * ancestor and report whether a node is still current. The read methods look at the cursor without
 * moving it. ToNumber and ReportError do not use the cursor.
 */
#include "xmlreader.h"

#include "platform/userprompt.h"

#include <QDomDocument>
#include <QFile>

struct CXMLReader::Shared
{
    QDomDocument document;
    QDomNode current;
};

CXMLReader::Shared& CXMLReader::shared()
{
    // The state is built on first use and lives until the process ends, and no reader owns it.
    static Shared state;
    return state;
}

CXMLReader::CXMLReader() = default;
CXMLReader::~CXMLReader() = default;

bool CXMLReader::Load(const QString& path)
{
    Shared& s = shared();
    // The state is cleared before the file is opened, so any failure below leaves a null cursor
    // and an empty document.
    s.document = QDomDocument();
    s.current = QDomNode();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    // The file is parsed into a local document first, so a parse that fails never replaces the
    // shared one.
    if (!document.setContent(&file))
        return false;
    s.document = document;
    s.current = s.document.documentElement();
    return !s.current.isNull();
}

bool CXMLReader::SelectNode(const QString& name)
{
    Shared& s = shared();
    // The search always starts at the document element, wherever the cursor is.
    const QDomElement found = s.document.documentElement().firstChildElement(name);
    if (found.isNull())
        return false;
    s.current = found;
    return true;
}

QString CXMLReader::NodeName() const
{
    return shared().current.nodeName();
}

QString CXMLReader::Attribute(const QString& name) const
{
    const QDomNode& node = shared().current;
    if (!node.isElement()) {
        // This reports through ReportError with a fixed code and text, then returns an empty
        // string.
        ReportError(0x80004005u, QStringLiteral("Unspecified error"));
        return {};
    }
    return node.toElement().attribute(name);
}

QString CXMLReader::Text() const
{
    const QDomNode& node = shared().current;
    return node.isText() || node.isCDATASection() ? node.nodeValue() : QString();
}

bool CXMLReader::Advance()
{
    QDomNode& current = shared().current;
    if (current.isNull())
        return false;
    // The walk goes down one level, or across, or up one level. When none of these gives a node,
    // the cursor becomes null and the result is false.
    if (current.hasChildNodes())
        current = current.firstChild();
    else if (!current.nextSibling().isNull())
        current = current.nextSibling();
    else
        current = current.parentNode().nextSibling();
    return !current.isNull();
}

bool CXMLReader::Sibling()
{
    QDomNode& current = shared().current;
    if (current.isNull())
        return false;
    // Only one level up is tried. After a false result the cursor is null, and every later move
    // returns false until Load or SelectNode is called.
    current = current.nextSibling().isNull() ? current.parentNode().nextSibling() : current.nextSibling();
    return !current.isNull();
}

bool CXMLReader::Find()
{
    QDomNode& current = shared().current;
    if (current.isNull())
        return false;
    if (current.hasChildNodes()) {
        current = current.firstChild();
    } else if (!current.nextSibling().isNull()) {
        current = current.nextSibling();
    } else {
        const QDomNode parent = current.parentNode();
        current = parent.nextSibling().isNull() ? parent.parentNode().nextSibling() : parent.nextSibling();
    }
    return !current.isNull();
}

bool CXMLReader::Climb()
{
    QDomNode& current = shared().current;
    if (current.isNull())
        return false;
    // Moves past the rest of the current node's siblings. A node with no parent, or whose parent
    // has no next sibling, leaves the cursor null.
    current = current.parentNode().nextSibling();
    return !current.isNull();
}

bool CXMLReader::ChildElement(const QString& name)
{
    QDomNode& current = shared().current;
    // When nothing is found the cursor stays where it is, unlike the walking moves, which null it.
    // Parent does the same.
    const QDomElement child = current.firstChildElement(name);
    if (child.isNull())
        return false;
    current = child;
    return true;
}

bool CXMLReader::NextElement(const QString& name)
{
    QDomNode& current = shared().current;
    const QDomElement next = current.nextSiblingElement(name);
    if (next.isNull())
        return false;
    current = next;
    return true;
}

bool CXMLReader::NextElement()
{
    return NextElement(QString());
}

bool CXMLReader::Parent()
{
    QDomNode& current = shared().current;
    const QDomNode parent = current.parentNode();
    if (parent.isNull())
        return false;
    current = parent;
    return true;
}

bool CXMLReader::IsNull() const
{
    return shared().current.isNull();
}

QString CXMLReader::ElementText() const
{
    // Returns the first text or CDATA child, skipping any element children before it.
    for (QDomNode child = shared().current.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection())
            return child.nodeValue();
    }
    return {};
}

void CXMLReader::ReportError(std::uint32_t code, const QString& text)
{
    // The code is printed as eight zero-padded hex digits.
    UserPrompt::current().message(
        QStringLiteral("XML Error (0x%1): %2").arg(code, 8, 16, QLatin1Char('0')).arg(text),
        UserPrompt::Icon::Warning);
}

int CXMLReader::ToNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    // Digits stop being added once the value reaches 1000000000. Examples: " -12x" gives -12, "x5"
    // gives 0 and "+" gives 0.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (value < 1000000000LL)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    return static_cast<int>(negative ? -value : value);
}
