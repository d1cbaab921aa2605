#pragma once

#include <QString>
#include <optional>

// Input checks of the account pages. Absent and empty texts are never valid.
class Validators
{
public:
    static bool isValidMobile(const std::optional<QString> &text);
    static bool isValidEmail(const std::optional<QString> &text);
    // Form-field convention: the message to show, or nothing when accepted.
    static std::optional<QString> validatePassword(const std::optional<QString> &text);
};
