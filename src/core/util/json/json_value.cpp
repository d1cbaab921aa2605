#include "core/util/json/json_value.h"

#include "core/util/json/json_error.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {

const JsonValue kNull;

// Deep nesting is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 512;

void appendEscaped(QByteArray &out, const QString &s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Writes each item with `separator` between them.
template<typename Out, typename Items, typename Separator, typename WriteItem>
void writeJoined(Out &out, const Items &items, const Separator &separator, WriteItem writeItem)
{
    bool first = true;
    for (const auto &item : items) {
        if (!first)
            out += separator;
        first = false;
        writeItem(item);
    }
}

void writeText(QByteArray &out, const JsonValue &v)
{
    switch (v.type()) {
    case JsonValue::Type::Null: out += "null"; break;
    case JsonValue::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    case JsonValue::Type::Int: out += QByteArray::number(v.toInt()); break;
    case JsonValue::Type::Double: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity.
        out += std::isfinite(d) ? jsonDoubleText(d).toLatin1() : QByteArray("null");
        break;
    }
    case JsonValue::Type::String: appendEscaped(out, v.toString()); break;
    case JsonValue::Type::Array: {
        out += '[';
        writeJoined(out, v.toArray(), ',', [&](const JsonValue &item) { writeText(out, item); });
        out += ']';
        break;
    }
    case JsonValue::Type::Object: {
        out += '{';
        writeJoined(out, v.toObject(), ',', [&](const auto &member) {
            appendEscaped(out, member.first);
            out += ':';
            writeText(out, member.second);
        });
        out += '}';
        break;
    }
    }
}

void writeMapText(QString &out, const JsonValue &v, const QSet<QString> &masked)
{
    switch (v.type()) {
    case JsonValue::Type::Null: out += QLatin1String("null"); break;
    case JsonValue::Type::Bool: out += v.toBool() ? QLatin1String("true") : QLatin1String("false"); break;
    case JsonValue::Type::Int: out += QString::number(v.toInt()); break;
    case JsonValue::Type::Double: out += jsonDoubleText(v.toDouble()); break;
    case JsonValue::Type::String: out += v.toString(); break;
    case JsonValue::Type::Array: {
        out += QLatin1Char('[');
        writeJoined(out, v.toArray(), QLatin1String(", "),
                    [&](const JsonValue &item) { writeMapText(out, item, masked); });
        out += QLatin1Char(']');
        break;
    }
    case JsonValue::Type::Object: {
        out += QLatin1Char('{');
        writeJoined(out, v.toObject(), QLatin1String(", "), [&](const auto &member) {
            const auto &[key, value] = member;
            out += key;
            out += QLatin1String(": ");
            if (masked.contains(key) && !value.isNull())
                out += QLatin1String("***");
            else
                writeMapText(out, value, masked);
        });
        out += QLatin1Char('}');
        break;
    }
    }
}

class Parser
{
public:
    explicit Parser(const QByteArray &text) : _p(text.constData()), _end(text.constData() + text.size()), _begin(_p) {}

    JsonValue parseDocument()
    {
        skipBlanks();
        JsonValue v = parseValue(0);
        skipBlanks();
        if (_p != _end)
            fail(QStringLiteral("unexpected text after the value"));
        return v;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw JsonDecodeError(QStringLiteral("Malformed JSON at offset %1: %2").arg(_p - _begin).arg(what));
    }

    void skipBlanks()
    {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }

    bool consumeWord(const char *word)
    {
        const char *q = _p;
        for (const char *w = word; *w; ++w, ++q) {
            if (q == _end || *q != *w)
                return false;
        }
        _p = q;
        return true;
    }

    JsonValue parseValue(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("nesting too deep"));
        if (_p == _end)
            fail(QStringLiteral("unexpected end"));
        switch (*_p) {
        case '{': return parseObject(depth);
        case '[': return parseArray(depth);
        case '"': return JsonValue(parseString());
        case 't':
            if (consumeWord("true"))
                return JsonValue(true);
            break;
        case 'f':
            if (consumeWord("false"))
                return JsonValue(false);
            break;
        case 'n':
            if (consumeWord("null"))
                return JsonValue();
            break;
        default:
            if (*_p == '-' || (*_p >= '0' && *_p <= '9'))
                return parseNumber();
        }
        fail(QStringLiteral("unexpected character"));
    }

    // After the opening bracket: true, and the closing one consumed, when the
    // container is empty.
    bool emptyContainer(char close)
    {
        skipBlanks();
        if (_p != _end && *_p == close) {
            ++_p;
            return true;
        }
        return false;
    }

    // After an item: true at the closing bracket, false at a ',' (either consumed).
    bool endOfItems(char close)
    {
        skipBlanks();
        if (_p == _end)
            fail(QStringLiteral("unexpected end"));
        if (*_p == ',') {
            ++_p;
            return false;
        }
        if (*_p == close) {
            ++_p;
            return true;
        }
        fail(QStringLiteral("expected ',' or '%1'").arg(QLatin1Char(close)));
    }

    JsonValue parseObject(int depth)
    {
        ++_p; // {
        if (emptyContainer('}'))
            return JsonValue::object();
        // A later duplicate replaces the earlier value in place; the index keeps
        // that check constant-time, so large objects read in linear time.
        JsonValue::Object members;
        QHash<QString, size_t> index;
        do {
            skipBlanks();
            if (_p == _end || *_p != '"')
                fail(QStringLiteral("expected a key"));
            QString key = parseString();
            skipBlanks();
            if (_p == _end || *_p != ':')
                fail(QStringLiteral("expected ':'"));
            ++_p;
            skipBlanks();
            JsonValue value = parseValue(depth + 1);
            const auto known = index.constFind(key);
            if (known != index.cend()) {
                members[*known].second = std::move(value);
            } else {
                index.insert(key, members.size());
                members.emplace_back(std::move(key), std::move(value));
            }
        } while (!endOfItems('}'));
        return JsonValue::object(std::move(members));
    }

    JsonValue parseArray(int depth)
    {
        ++_p; // [
        JsonValue::Array items;
        if (!emptyContainer(']')) {
            do {
                skipBlanks();
                items.push_back(parseValue(depth + 1));
            } while (!endOfItems(']'));
        }
        return JsonValue(std::move(items));
    }

    int hex4()
    {
        if (_end - _p < 4)
            fail(QStringLiteral("short \\u escape"));
        int v = 0;
        for (int i = 0; i < 4; ++i, ++_p) {
            const char c = *_p;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                fail(QStringLiteral("bad \\u escape"));
        }
        return v;
    }

    QString parseString()
    {
        ++_p; // opening quote
        QByteArray raw;
        for (;;) {
            if (_p == _end)
                fail(QStringLiteral("unterminated text"));
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                ++_p;
                break;
            }
            if (c < 0x20)
                fail(QStringLiteral("control character in text"));
            if (c != '\\') {
                raw += char(c);
                ++_p;
                continue;
            }
            ++_p;
            if (_p == _end)
                fail(QStringLiteral("unterminated escape"));
            const char e = *_p++;
            switch (e) {
            case '"': raw += '"'; break;
            case '\\': raw += '\\'; break;
            case '/': raw += '/'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'u': {
                char32_t cp = char32_t(hex4());
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // A high surrogate must be followed by its low half.
                    if (_end - _p >= 6 && _p[0] == '\\' && _p[1] == 'u') {
                        _p += 2;
                        const char32_t low = char32_t(hex4());
                        if (low < 0xDC00 || low > 0xDFFF)
                            fail(QStringLiteral("unpaired surrogate"));
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        fail(QStringLiteral("unpaired surrogate"));
                    }
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail(QStringLiteral("unpaired surrogate"));
                }
                raw += QString::fromUcs4(&cp, 1).toUtf8();
                break;
            }
            default:
                fail(QStringLiteral("unknown escape"));
            }
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = decoder.decode(raw);
        if (decoder.hasError())
            fail(QStringLiteral("text is not valid UTF-8"));
        return s;
    }

    JsonValue parseNumber()
    {
        const char *start = _p;
        bool fraction = false;
        if (*_p == '-')
            ++_p;
        if (_p == _end)
            fail(QStringLiteral("bad number"));
        if (*_p == '0') {
            ++_p;
        } else if (*_p >= '1' && *_p <= '9') {
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        } else {
            fail(QStringLiteral("bad number"));
        }
        if (_p != _end && *_p == '.') {
            fraction = true;
            ++_p;
            if (_p == _end || *_p < '0' || *_p > '9')
                fail(QStringLiteral("bad number"));
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            fraction = true;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || *_p < '0' || *_p > '9')
                fail(QStringLiteral("bad number"));
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        const QByteArray text(start, _p - start);
        if (!fraction) {
            bool ok = false;
            const qlonglong i = text.toLongLong(&ok);
            if (ok)
                return JsonValue(i);
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok && !std::isinf(d))
            fail(QStringLiteral("bad number"));
        return JsonValue(d);
    }

    const char *_p;
    const char *_end;
    const char *_begin;
};

} // namespace

bool JsonValue::contains(const QString &key) const
{
    return find(key) != nullptr;
}

const JsonValue *JsonValue::find(const QString &key) const
{
    if (_type != Type::Object)
        return nullptr;
    for (const auto &member : _object) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

const JsonValue &JsonValue::operator[](const QString &key) const
{
    const JsonValue *v = find(key);
    return v ? *v : kNull;
}

QStringList JsonValue::keys() const
{
    QStringList out;
    for (const auto &member : _object)
        out << member.first;
    return out;
}

void JsonValue::insert(const QString &key, JsonValue value)
{
    if (_type != Type::Object) {
        *this = JsonValue::object();
    }
    for (auto &member : _object) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    _object.emplace_back(key, std::move(value));
}

bool JsonValue::operator==(const JsonValue &other) const
{
    if (_type != other._type)
        return false;
    switch (_type) {
    case Type::Null: return true;
    case Type::Bool: return _bool == other._bool;
    case Type::Int: return _int == other._int;
    case Type::Double: return _double == other._double;
    case Type::String: return _string == other._string;
    case Type::Array: return _array == other._array;
    case Type::Object: return _object == other._object;
    }
    return false;
}

QByteArray JsonValue::toJsonText() const
{
    QByteArray out;
    writeText(out, *this);
    return out;
}

QString JsonValue::toMapText(const QSet<QString> &masked) const
{
    QString out;
    writeMapText(out, *this, masked);
    return out;
}

JsonValue JsonValue::parse(const QByteArray &text)
{
    return Parser(text).parseDocument();
}

QJsonValue JsonValue::toQJsonValue() const
{
    switch (_type) {
    case Type::Null: return QJsonValue(QJsonValue::Null);
    case Type::Bool: return QJsonValue(_bool);
    case Type::Int: return QJsonValue(_int);
    case Type::Double: return QJsonValue(_double);
    case Type::String: return QJsonValue(_string);
    case Type::Array: {
        QJsonArray a;
        for (const auto &item : _array)
            a.append(item.toQJsonValue());
        return a;
    }
    case Type::Object: {
        QJsonObject o;
        for (const auto &[key, value] : _object)
            o.insert(key, value.toQJsonValue());
        return o;
    }
    }
    return {};
}

JsonValue JsonValue::fromQJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return JsonValue(value.toBool());
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return JsonValue(v.toLongLong());
        return JsonValue(value.toDouble());
    }
    case QJsonValue::String: return JsonValue(value.toString());
    case QJsonValue::Array: {
        Array items;
        for (const auto &item : value.toArray())
            items.push_back(fromQJson(item));
        return JsonValue(std::move(items));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            members.emplace_back(it.key(), fromQJson(it.value()));
        return JsonValue(std::move(members));
    }
    default: return JsonValue();
    }
}

QString jsonTypeName(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::Null: return QStringLiteral("null");
    case JsonValue::Type::Bool: return QStringLiteral("a boolean");
    case JsonValue::Type::Int: return QStringLiteral("an integer");
    case JsonValue::Type::Double: return QStringLiteral("a fraction");
    case JsonValue::Type::String: return QStringLiteral("a text");
    case JsonValue::Type::Array: return QStringLiteral("a list");
    case JsonValue::Type::Object: return QStringLiteral("an object");
    }
    return {};
}

QString jsonDoubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QLatin1String(".0");
    return s;
}
