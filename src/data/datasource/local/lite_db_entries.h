#pragma once

#include "core/models/dictionary_entry.h"

#include <QByteArray>

#include <functional>
#include <vector>

// Decodes the dictionary file: UTF-8 text holding a JSON array of entry objects
// (or null, which holds none). Each element is read and decoded on its own so the
// whole document never sits in memory as a JSON tree; the work is spread over the
// thread pool when called from a worker.
namespace LiteDbEntries {

// progress(done, total) reports decoded elements; it may be called from pool threads.
using Progress = std::function<void(qsizetype done, qsizetype total)>;

// The entries in ascending id order; of two with the same id the later one in the
// array is kept. Throws JsonDecodeError (or JsonArgumentError) for any fault.
std::vector<DictionaryEntry> decode(const QByteArray &text, const Progress &progress = {});

} // namespace LiteDbEntries
