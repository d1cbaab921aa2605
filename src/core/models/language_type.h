#pragma once

#include "core/models/enum_meta.h"

// Language of a catalogue item or a subtitle; the code is the position. `En` is the
// default language of a subtitle, `fa` that of subtitles parsed from local files.
enum class LanguageType {
    Unknown = 0,
    En = 1,
    ja = 2,
    fr = 3,
    ko = 4,
    it = 5,
    es = 6,
    hi = 7,
    de = 8,
    cmn = 9,
    zxx = 10,
    ru = 11,
    yue = 12,
    fa = 13,
    sv = 14,
    pt = 15,
    tr = 16,
    pl = 17,
    zh = 18,
    da = 19,
    nl = 20,
    th = 21,
    no = 22,
    ar = 23,
    ta = 24,
    cs = 25,
    hu = 26,
    te = 27,
    he = 28,
    ro = 29,
    fi = 30,
    el = 31,
    vi = 32,
    ml = 33,
    sr = 34,
    id = 35,
    bn = 36,
    fil = 37,
    ur = 38,
    ka = 39,
    qbo = 40,
    Is = 41,
    bg = 42,
    et = 43,
    uk = 44,
    ca = 45,
    tl = 46,
    ms = 47,
    qbn = 48,
    pa = 49,
    la = 50,
    ku = 51,
    hr = 52,
    gsw = 53,
    nan = 54,
    sk = 55,
    bs = 56,
    af = 57,
};

template<>
struct EnumMeta<LanguageType>
{
    static const char *typeName() { return "LanguageType"; }
    static const QList<EnumEntry> &entries();
};

// The English name of the language (the details page shows it localised).
QString languageTypeName(LanguageType value);
// The name in Persian.
QString languageTypeLocalName(LanguageType value);
