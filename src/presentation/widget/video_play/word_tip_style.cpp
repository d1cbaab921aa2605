/*
 * Maps a tip's type to a colour and a title, and rebuilds a description as a small subset of HTML.
 * descriptionHtml first removes comments and script-like elements, then walks the remaining tags:
 * text between them is escaped, listed tags are written afresh, and unlisted ones vanish. Input
 * attributes are never copied through; keptAttributes parses them and writes new ones from the
 * values that passed its checks.
 */
#include "widget/video_play/word_tip_style.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

QColor WordTipStyle::color(int tipType)
{
    // Every type other than 0 and 1, negatives included, takes the default. title splits the types
    // the same way, so a new type needs a case in both.
    switch (tipType) {
    case 0: return QColor(0xFF4CAF50u);
    case 1: return QColor(0xFF448AFFu);
    default: return QColor(0xFFFF9800u);
    }
}

QString WordTipStyle::title(int tipType)
{
    switch (tipType) {
    case 0: return QStringLiteral("Vocabulary");
    case 1: return QStringLiteral("Reference");
    default: return QStringLiteral("Pronunciation");
    }
}

namespace {

// Tags that only shape text. Links, images, tables, frames, forms and styles
// are not among them.
bool isTextTag(const QString &tag)
{
    // Names are compared in lower case, so entries must be lower case and callers must lower the
    // tag first.
    static const QSet<QString> tags{
        QStringLiteral("p"),    QStringLiteral("br"),  QStringLiteral("div"),    QStringLiteral("span"),
        QStringLiteral("b"),    QStringLiteral("strong"), QStringLiteral("i"),   QStringLiteral("em"),
        QStringLiteral("u"),    QStringLiteral("s"),   QStringLiteral("small"),  QStringLiteral("big"),
        QStringLiteral("sub"),  QStringLiteral("sup"), QStringLiteral("font"),   QStringLiteral("h1"),
        QStringLiteral("h2"),   QStringLiteral("h3"),  QStringLiteral("h4"),     QStringLiteral("h5"),
        QStringLiteral("h6"),   QStringLiteral("ul"),  QStringLiteral("ol"),     QStringLiteral("li"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("code"), QStringLiteral("hr")};
    return tags.contains(tag);
}

// A colour is a name or a #hex value, nothing that could hold url(…).
bool isSafeColour(const QString &value)
{
    // The anchors make the whole value match. Quotes, semicolons, brackets and inner spaces cannot
    // pass, which is why keptAttributes can put the value into its output unescaped; "rgb(1,2,3)"
    // is refused, "#1a2b3c" is kept.
    static const QRegularExpression colour(QStringLiteral("^(#[0-9a-fA-F]{3,8}|[a-zA-Z]{1,30})$"));
    return colour.match(value).hasMatch();
}

QString unquote(QString value)
{
    value = value.trimmed();
    // Only a matching pair is stripped, and the size check keeps a lone quote from counting as
    // both ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

// The kept attributes of a tag: dir and colour, and of a style attribute
// its direction and colour only.
QString keptAttributes(const QString &attributes)
{
    // Group 1 is the name and group 2 the value with its quotes still on. A name without "="
    // leaves group 2 empty, and an empty value passes none of the checks below.
    static const QRegularExpression attribute(
        QStringLiteral("([a-zA-Z_:][-a-zA-Z0-9_:.]*)\\s*(?:=\\s*(\"[^\"]*\"|'[^']*'|[^\\s\"'>]+))?"));
    QString dir;
    QString colour;
    QString styleColour;
    for (auto it = attribute.globalMatch(attributes); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1).toLower();
        const QString value = unquote(m.captured(2));
        if (name == QLatin1String("dir")) {
            const QString d = value.toLower();
            // The dir attribute and a style's direction share this variable, so the later valid
            // one wins and an invalid one leaves the earlier in place.
            if (d == QLatin1String("rtl") || d == QLatin1String("ltr"))
                dir = d;
        } else if (name == QLatin1String("color")) {
            if (isSafeColour(value))
                colour = value;
        } else if (name == QLatin1String("style")) {
            // A style of "direction: rtl; color: red; margin: 0" sets dir to rtl and styleColour
            // to red; margin matches neither property and is lost.
            for (const QString &declaration : value.split(QLatin1Char(';'))) {
                const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                const QString property = declaration.left(colon).trimmed().toLower();
                const QString v = declaration.mid(colon + 1).trimmed();
                if (property == QLatin1String("direction")
                    && (v.toLower() == QLatin1String("rtl") || v.toLower() == QLatin1String("ltr")))
                    dir = v.toLower();
                else if (property == QLatin1String("color") && isSafeColour(v))
                    styleColour = v;
            }
        }
    }
    // The two colours stay apart so that each returns to the place it came from, the color
    // attribute or the style. Each piece starts with a space, so the caller can append the result
    // straight after the tag name.
    QString out;
    QStringList style;
    if (!dir.isEmpty()) {
        // Qt's rich text honours the dir attribute, not the CSS direction, so
        // both are written.
        out += QStringLiteral(" dir=\"%1\"").arg(dir);
        style << QStringLiteral("direction:%1;").arg(dir);
    }
    if (!colour.isEmpty())
        out += QStringLiteral(" color=\"%1\"").arg(colour);
    if (!styleColour.isEmpty())
        style << QStringLiteral("color:%1;").arg(styleColour);
    if (!style.isEmpty())
        out += QStringLiteral(" style=\"%1\"").arg(style.join(QString()));
    return out;
}

QString escapedText(const QString &text)
{
    // Ampersands are left alone, so entities already in the description still show as their
    // characters.
    QString out = text;
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

} // namespace

QString WordTipStyle::descriptionHtml(const QString &description)
{
    // Comments and the bodies of scripts and styles go with their tags.
    static const QRegularExpression dropped(
        QStringLiteral("<!--.*?-->|<(script|style|title|head)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Group 1 is the slash of a closing tag, group 2 the name and group 3 the raw attributes. A
    // letter must follow the bracket, so "a < 3" is not a tag and reaches the reader as escaped
    // text.
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([a-zA-Z][a-zA-Z0-9]*)([^>]*)>"));
    QString source = description;
    // This must come before the tag walk, which drops only the tags themselves and would leave a
    // script's body as visible text. Tags that form when the removal joins two pieces still go
    // through the walk.
    source.remove(dropped);
    QString body;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        body += escapedText(source.mid(at, m.capturedStart() - at));
        // Moved on before the name check, so a refused tag is skipped in the source while the text
        // around it stays.
        at = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        if (!isTextTag(name))
            continue;
        // Closing tags are written without attributes. The balance of opening and closing tags is
        // not checked.
        if (!m.captured(1).isEmpty())
            body += QStringLiteral("</") + name + QLatin1Char('>');
        else
            body += QLatin1Char('<') + name + keptAttributes(m.captured(3)) + QLatin1Char('>');
    }
    // The text after the last tag, or the whole source when it holds no tag.
    body += escapedText(source.mid(at));
    return QStringLiteral("<html>") + body + QStringLiteral("</html>");
}
