#pragma once

#include <QException>
#include <QString>
#include <exception>

// A worker thread's error reaches its future wrapped in QUnhandledException, whose own text says
// nothing: the error inside is the one to tell (or to catch by its type).
inline std::exception_ptr unwrappedError(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            return unwrappedError(wrapped.exception());
    } catch (...) {
    }
    return error;
}

// The message of a captured error, also when a worker thread wrapped it in
// QUnhandledException.
inline QString errorText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(unwrappedError(error));
    } catch (const QUnhandledException &) {
        return QStringLiteral("unknown error");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}
