#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// A selectable language. There are exactly two: Persian and English.
class Language
{
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString locale MEMBER locale)
    Q_PROPERTY(bool isRtl MEMBER isRtl)

public:
    int id = 0;
    QString code;
    // Display text.
    QString name;
    QString locale;
    bool isRtl = false;

    Language() = default;
    Language(int id, QString code, QString name, QString locale, bool isRtl)
        : id(id), code(std::move(code)), name(std::move(name)), locale(std::move(locale)), isRtl(isRtl) {}

    bool operator==(const Language &o) const
    {
        return id == o.id && code == o.code && name == o.name && locale == o.locale && isRtl == o.isRtl;
    }
    bool operator!=(const Language &o) const { return !(*this == o); }

    QString toString() const;
};

// The two language constants. Persian is the default native language and English
// the default learning language.
class Languages
{
public:
    static const Language &persian();
    static const Language &english();

    // Both, Persian first.
    static QList<Language> getAll();
    // The language whose code equals `code` exactly (case matters), or none.
    static std::optional<Language> getByLanguageCode(const QString &code);
    // Persian only.
    static QFuture<QList<Language>> getNatives();
    // English only.
    static QFuture<QList<Language>> getLearnings();
};
