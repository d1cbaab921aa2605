// Builds the offline dictionary asset from WordNet's database files: a JSON list
// of dictionary entries packed as the only file of a password-protected zip.
//
//   wordnet_dictionary <wordnet dir> <password file> <output zip> [<json out>]
//
// The password file holds three lines: the fixed date-time text, the fixed
// text and the Base64 text; the password is built from them exactly as the
// application builds it. Entry ids, definition ids and word-form ids are
// assigned in headword order, so the same WordNet gives the same ids.
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One synset line of a data file, as parseData splits it. The record holds no offset of its own:
// main keeps one map per part of speech, keyed by the offset.
struct Synset {
    std::vector<std::string> words; // as written in the synset (underscores kept)
    // Definition text up to the first quoted example, trimmed and without trailing semicolons;
    // empty when the line has no gloss or the gloss opens with a quote.
    std::string gloss;
    // Only the first quoted example, without its quotes. When it is empty, secondaryText falls
    // back to synonyms.
    std::string example;
};

// The offset means something only together with pos, which selects the synset map to look it up
// in.
struct Sense {
    char pos;
    long offset;
};

struct Lemma {
    std::vector<Sense> senses; // noun, verb, adjective, adverb; each in WordNet's sense order
};

// Parallel to kPosChars: the same index p also selects the synset map and the exception map in
// main. The order decides how a lemma's senses are grouped, and with that the order of definition
// ids.
const char *const kPosFiles[] = {"noun", "verb", "adj", "adv"};
const char kPosChars[] = {'n', 'v', 'a', 'r'};

// Reads the whole file unchanged; a file that can't be opened throws, which main turns into exit
// code 1.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Calls f with each non-empty line that doesn't start with a space. The views point into text, and
// main passes temporaries, so a callback must copy whatever it keeps.
template<typename F>
void forEachLine(const std::string &text, F f)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline still counts; pos then moves past the end and stops the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        if (end > pos && text[pos] != ' ') // licence header lines start with a space
            f(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
    }
}

// Runs of spaces act as one separator, so no field is empty and field numbers stay stable. The
// fields are views into s and live no longer than its characters.
std::vector<std::string_view> splitSpaces(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ')
            ++j;
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    // The cast matters: isspace is undefined for negative values, which bytes above 0x7F would
    // give where char is signed.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string spaced(std::string s)
{
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

std::string lower(std::string s)
{
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Adjective markers such as "(a)", "(p)" and "(ip)" are syntax notes, not part of the word.
std::string stripMarker(std::string_view w)
{
    if (!w.empty() && w.back() == ')') {
        // The last opening parenthesis marks the cut, so "galore(ip)" becomes "galore"; without
        // one the word stays whole.
        auto p = w.rfind('(');
        if (p != std::string_view::npos)
            return std::string(w.substr(0, p));
    }
    return std::string(w);
}

// Fills out with one Synset per line, keyed by the number in field 0. Lines with fewer than four
// fields are skipped, while a non-numeric offset or count throws and ends the run.
void parseData(const std::string &text, std::unordered_map<long, Synset> &out)
{
    forEachLine(text, [&](std::string_view line) {
        auto bar = line.find(" | ");
        // Without a bar, substr takes the whole line, so the words are still read and the gloss
        // stays empty.
        std::string_view head = line.substr(0, bar);
        auto fields = splitSpaces(head);
        if (fields.size() < 4)
            return;
        Synset s;
        long offset = std::stol(std::string(fields[0]));
        // The word count is hexadecimal: "0a" is ten words, where a decimal parse would read 0 and
        // drop them all.
        int count = std::stoi(std::string(fields[3]), nullptr, 16);
        // Words sit in every second field from 4 on (4, 6, 8), each followed by a field that is
        // skipped. The second condition stops at the end of a short line.
        for (int i = 0; i < count && 4 + 2 * i < int(fields.size()); ++i)
            s.words.push_back(stripMarker(fields[4 + 2 * i]));
        if (bar != std::string_view::npos) {
            std::string_view gloss = line.substr(bar + 3);
            // Splits definition from examples: for a small dog; "he ran" the gloss is "a small
            // dog" and the example "he ran". A gloss that opens with a quote is all example, so
            // quote becomes 0.
            auto quote = gloss.find("; \"");
            if (quote == std::string_view::npos && !gloss.empty() && gloss.front() == '"')
                quote = 0;
            if (quote != std::string_view::npos) {
                s.gloss = trim(gloss.substr(0, quote));
                std::string_view rest = gloss.substr(quote);
                auto a = rest.find('"');
                // Without a closing quote the example stays empty, though the gloss is still cut
                // at the opening one.
                auto b = a == std::string_view::npos ? a : rest.find('"', a + 1);
                if (b != std::string_view::npos)
                    s.example = std::string(rest.substr(a + 1, b - a - 1));
            } else {
                s.gloss = trim(gloss);
            }
            while (!s.gloss.empty() && s.gloss.back() == ';')
                s.gloss.pop_back();
        }
        // emplace keeps the first synset if an offset occurs twice.
        out.emplace(offset, std::move(s));
    });
}

// Lower case only, and y is not counted; callers treat y by its position.
bool isVowel(char c)
{
    return std::strchr("aeiou", c) != nullptr;
}

// Gate for the spelling rules below: at least two letters, all a to z. Phrases, hyphens, digits
// and capitals fail, and addEd and comparatives can rely on a non-empty word.
bool simpleWord(const std::string &w)
{
    if (w.size() < 2)
        return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Serves both noun plurals and the verb's -s form: "box" gives "boxes", "city" gives "cities",
// "day" gives "days".
std::string addS(const std::string &w)
{
    auto ends = [&](const char *s) {
        size_t n = std::strlen(s);
        return w.size() >= n && w.compare(w.size() - n, n, s) == 0;
    };
    if (ends("s") || ends("x") || ends("z") || ends("ch") || ends("sh"))
        return w + "es";
    if (w.size() > 1 && w.back() == 'y' && !isVowel(w[w.size() - 2]))
        return w.substr(0, w.size() - 1) + "ies";
    return w + "s";
}

// "bake" gives "baked", "carry" gives "carried", "play" gives "played". No consonant is doubled
// here; such forms come only from the exception lists. The word must not be empty.
std::string addEd(const std::string &w)
{
    if (w.back() == 'e')
        return w + "d";
    if (w.size() > 1 && w.back() == 'y' && !isVowel(w[w.size() - 2]))
        return w.substr(0, w.size() - 1) + "ied";
    return w + "ed";
}

std::string addIng(const std::string &w)
{
    auto n = w.size();
    // Must come before the silent-e rule, which would turn "die" into "diing" instead of "dying".
    if (n > 2 && w.compare(n - 2, 2, "ie") == 0)
        return w.substr(0, n - 2) + "ying";
    // Drops a final e as in "make", "making", but keeps it after e, y or o: "seeing", "dyeing",
    // "canoeing".
    if (n > 2 && w.back() == 'e' && w[n - 2] != 'e' && w[n - 2] != 'y' && w[n - 2] != 'o')
        return w.substr(0, n - 1) + "ing";
    return w + "ing";
}

// Rough syllable count: each run of vowels is one group, and y counts as a vowel except at the
// start. "happy" gives 2; "large" finds two groups and loses one for the final e, giving 1.
int vowelGroups(const std::string &w)
{
    int groups = 0;
    bool in = false;
    for (size_t i = 0; i < w.size(); ++i) {
        bool v = isVowel(w[i]) || (w[i] == 'y' && i > 0);
        if (v && !in)
            ++groups;
        in = v;
    }
    if (w.size() > 2 && w.back() == 'e' && !isVowel(w[w.size() - 2]) && groups > 1)
        --groups; // silent final e
    return groups;
}

// Appends comparative and superlative: "large" gives "larger" and "largest", "dry" gives "drier"
// and "driest". It checks no length itself; main calls it only for words of more than two letters
// with one vowel group.
void comparatives(const std::string &w, std::vector<std::string> &out)
{
    auto n = w.size();
    if (w.back() == 'e') {
        out.push_back(w + "r");
        out.push_back(w + "st");
    } else if (w.back() == 'y' && n > 1 && !isVowel(w[n - 2])) {
        out.push_back(w.substr(0, n - 1) + "ier");
        out.push_back(w.substr(0, n - 1) + "iest");
    } else {
        out.push_back(w + "er");
        out.push_back(w + "est");
    }
}

// Appends s as a quoted JSON string in UTF-8. Input bytes are taken as Latin-1, so 0xE9 becomes
// 0xC3 0xA9; text that is already UTF-8 would be encoded twice.
void appendJsonString(std::string &out, std::string_view s)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (c >= 0x80) { // WordNet's few non-ASCII bytes are Latin-1
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

std::string base64Decode(const std::string &in)
{
    static const std::string chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // bits is the number of unread bits minus 8, so a byte is ready once it reaches 0. For "TQ==",
    // T (19) leaves -2; Q (16) makes val 1232 and bits 4, and 1232 >> 4 is 77, "M".
    int val = 0, bits = -8;
    for (char c : in) {
        if (c == '=')
            break;
        auto p = chars.find(c);
        // Characters outside the alphabet, such as a stray carriage return, are skipped; the first
        // "=" ends the input.
        if (p == std::string::npos)
            continue;
        val = (val << 6) + int(p);
        bits += 6;
        if (bits >= 0) {
            out += char((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

const char *posName(char pos)
{
    switch (pos) {
    case 'n': return "noun";
    case 'v': return "verb";
    case 'a': return "adjective";
    default: return "adverb";
    }
}

// Codes of the application's part-of-speech list.
int posCode(char pos)
{
    switch (pos) {
    case 'n': return 1;
    case 'v': return 4;
    case 'a': return 3;
    default: return 5;
    }
}

// Builds an entry's second line: the part of speech, then the example if there is one, else up to
// four synonyms, else nothing more.
std::string secondaryText(char pos, const Synset &s, const std::string &lemmaKey)
{
    std::string out = posName(pos);
    if (!s.example.empty()) {
        std::string ex = s.example;
        if (ex.size() > 90) {
            // Cuts at the last space at or before index 87, or at 87 if there is none, so the text
            // with its three dots is at most 90 bytes.
            auto cut = ex.rfind(' ', 87);
            ex = ex.substr(0, cut == std::string::npos ? 87 : cut) + "...";
        }
        out += ": \"" + ex + "\"";
        return out;
    }
    // Words are compared before spaced() runs, because lemmaKey still has its underscores; this
    // keeps the headword out of its own synonyms.
    std::vector<std::string> syn;
    for (const auto &w : s.words)
        if (lower(w) != lemmaKey && syn.size() < 4)
            syn.push_back(spaced(w));
    if (!syn.empty()) {
        out += "; synonyms: ";
        for (size_t i = 0; i < syn.size(); ++i)
            out += (i ? ", " : "") + syn[i];
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: wordnet_dictionary <wordnet dir> <password file> <output zip> [<json out>]\n";
        return 2;
    }
    // Failures inside, including number parsing, arrive as exceptions and give exit code 1; wrong
    // usage gives 2.
    try {
        const std::string dir = argv[1];
        std::unordered_map<long, Synset> synsets[4];
        // The sorted map fixes the order in which ids are handed out. A word found in several
        // index files gathers all its senses under one key, nouns first.
        std::map<std::string, Lemma> lemmas; // index key (lower case, underscores) -> senses
        std::map<std::string, std::vector<std::string>> exceptions[4]; // base -> inflected

        for (int p = 0; p < 4; ++p) {
            parseData(readFile(dir + "/data." + kPosFiles[p]), synsets[p]);
            forEachLine(readFile(dir + "/index." + kPosFiles[p]), [&](std::string_view line) {
                auto f = splitSpaces(line);
                if (f.size() < 4)
                    return;
                int senseCount = std::stoi(std::string(f[2]));
                int ptrCount = std::stoi(std::string(f[3]));
                // Skips four leading fields, ptrCount pointer fields and two more counts: with
                // ptrCount 3 the offsets start at field 9.
                size_t first = 4 + ptrCount + 2;
                auto &lemma = lemmas[std::string(f[0])];
                for (int i = 0; i < senseCount && first + i < f.size(); ++i)
                    lemma.senses.push_back({kPosChars[p], std::stol(std::string(f[first + i]))});
            });
            // A line names the inflected form first and its base forms after it, so "geese goose"
            // is stored as "geese" under "goose".
            forEachLine(readFile(dir + "/" + kPosFiles[p] + ".exc"), [&](std::string_view line) {
                auto f = splitSpaces(line);
                for (size_t i = 1; i < f.size(); ++i)
                    exceptions[p][std::string(f[i])].push_back(spaced(std::string(f[0])));
            });
        }

        std::string json;
        // Reserves 48 MiB up front to avoid repeated copying as the text grows; it is no limit.
        json.reserve(48u << 20);
        json += '[';
        // These counters run over the whole dictionary, not per entry, and are raised before use,
        // so the first id is 1.
        long entryId = 0, definitionId = 0, steamId = 0;
        for (const auto &[key, lemma] : lemmas) {
            if (lemma.senses.empty())
                continue;
            // The headword keeps the capitals WordNet gives it in the first sense's synset.
            std::string headword = spaced(key);
            auto posIndex = [](char pos) { return int(std::find(kPosChars, kPosChars + 4, pos) - kPosChars); };
            {
                const auto &first = lemma.senses.front();
                auto it = synsets[posIndex(first.pos)].find(first.offset);
                if (it != synsets[posIndex(first.pos)].end())
                    for (const auto &w : it->second.words)
                        if (lower(w) == key) {
                            headword = spaced(w);
                            break;
                        }
            }

            // entryId is still 0 only for the first entry, which therefore gets no comma.
            json += entryId ? ",{\"i\":" : "{\"i\":";
            json += std::to_string(++entryId);
            json += ",\"t\":";
            appendJsonString(json, headword);
            json += ",\"d\":[";
            bool firstDef = true;
            std::set<char> posSeen;
            for (const auto &sense : lemma.senses) {
                int p = posIndex(sense.pos);
                auto it = synsets[p].find(sense.offset);
                // A sense without a synset uses up no id and is left out of posSeen, so it yields
                // no word forms either.
                if (it == synsets[p].end())
                    continue;
                posSeen.insert(sense.pos);
                json += firstDef ? "{\"i\":" : ",{\"i\":";
                firstDef = false;
                json += std::to_string(++definitionId);
                json += ",\"t\":";
                appendJsonString(json, it->second.gloss);
                json += ",\"ot\":";
                appendJsonString(json, secondaryText(sense.pos, it->second, key));
                json += ",\"ps\":" + std::to_string(posCode(sense.pos)) + "}";
            }
            json += "],\"st\":[";

            // The headword is the first form, so the list is never empty.
            std::vector<std::string> forms{headword};
            // Spelling rules apply only to plain lower-case words; a name like "Paris" or a phrase
            // gets just its headword and listed exceptions.
            const bool regular = simpleWord(key) && headword == key;
            for (int p = 0; p < 4; ++p) {
                if (!posSeen.count(kPosChars[p]))
                    continue;
                auto exc = exceptions[p].find(key);
                bool hasExc = exc != exceptions[p].end();
                if (regular) {
                    // A listed plural replaces the rule: "goose" gets "geese" and no "gooses".
                    if (kPosChars[p] == 'n' && !hasExc)
                        forms.push_back(addS(key));
                    if (kPosChars[p] == 'v') {
                        // Listed exceptions replace the regular forms: one ending in "ing"
                        // is the present participle, any other a past form.
                        bool ingListed = false, pastListed = false;
                        if (hasExc)
                            for (const auto &f : exc->second)
                                (f.size() > 3 && f.compare(f.size() - 3, 3, "ing") == 0 ? ingListed : pastListed) = true;
                        // The -s form is added whatever the exceptions say. With "ran" and
                        // "running" listed, "run" gets "runs" here and the other two from the list
                        // below.
                        forms.push_back(addS(key));
                        if (!pastListed)
                            forms.push_back(addEd(key));
                        if (!ingListed)
                            forms.push_back(addIng(key));
                    }
                    // One vowel group stands for a short adjective: "cold" gets "colder" and
                    // "coldest", while "happy" has two and gets only listed forms.
                    if (kPosChars[p] == 'a' && !hasExc && key.size() > 2 && vowelGroups(key) == 1)
                        comparatives(key, forms);
                }
                if (hasExc)
                    forms.insert(forms.end(), exc->second.begin(), exc->second.end());
            }
            // Different parts of speech can yield the same form, as "walks" for noun and verb;
            // only the first is written and takes an id.
            std::set<std::string> seen;
            bool firstForm = true;
            for (const auto &form : forms) {
                if (!seen.insert(form).second)
                    continue;
                json += firstForm ? "{\"i\":" : ",{\"i\":";
                firstForm = false;
                json += std::to_string(++steamId);
                json += ",\"t\":";
                appendJsonString(json, form);
                json += '}';
            }
            json += "]}";
        }
        json += "]";

        // Written before the password file is read, so this copy appears even if the zip step
        // fails.
        if (argc > 4) {
            std::ofstream(argv[4], std::ios::binary) << json;
        }

        std::string password;
        {
            std::ifstream in(argv[2]);
            std::string dateTime, text, b64;
            std::getline(in, dateTime);
            std::getline(in, text);
            std::getline(in, b64);
            if (dateTime.empty() || text.empty() || b64.empty())
                throw std::runtime_error("the password file needs three lines");
            // The spaces at both ends are part of the password; changing them or the order gives
            // an archive the application can't open.
            password = " " + dateTime + text + base64Decode(b64) + " ";
        }

        const std::string out = argv[3];
        // The archive is built beside its target and renamed once complete, so a failure while
        // writing leaves an earlier output untouched.
        const std::string tmp = out + ".part";
        std::remove(tmp.c_str());
        int err = 0;
        zip_t *zip = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!zip)
            throw std::runtime_error("cannot create " + tmp);
        // The final 0 leaves the buffer with json, and libzip reads it only in zip_close; json
        // must stay alive and unchanged until then.
        zip_source_t *src = zip_source_buffer(zip, json.data(), json.size(), 0);
        zip_int64_t index = src ? zip_file_add(zip, "dictionary.json", src, ZIP_FL_ENC_UTF_8) : -1;
        // The order matters: both settings need a valid index, and zip_close, which compresses,
        // encrypts and writes, must come last. If it fails, the handle remains open, so the error
        // text can be copied before zip_discard frees it.
        if (index < 0
            || zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) < 0
            || zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_AES_256, password.c_str()) < 0
            || zip_close(zip) < 0) {
            std::string msg = zip_strerror(zip);
            zip_discard(zip);
            throw std::runtime_error("cannot write the zip: " + msg);
        }
        if (std::rename(tmp.c_str(), out.c_str()) != 0)
            throw std::runtime_error("cannot move the zip into place");
        std::cout << "dictionary: " << entryId << " entries, " << definitionId << " definitions, "
                  << steamId << " word forms\n";
    } catch (const std::exception &e) {
        std::cerr << "wordnet_dictionary: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
