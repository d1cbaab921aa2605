#pragma once

#include <utility>
#include <variant>

// A two-sided value: the left side holds a failure, the right side a result. Callers
// test which side is present.
template<typename L, typename R>
class Either
{
public:
    static Either left(L value) { return Either(std::in_place_index<0>, std::move(value)); }
    static Either right(R value) { return Either(std::in_place_index<1>, std::move(value)); }

    bool isLeft() const { return _value.index() == 0; }
    bool isRight() const { return _value.index() == 1; }
    // Only valid on the side that is present.
    const L &leftValue() const { return std::get<0>(_value); }
    const R &rightValue() const { return std::get<1>(_value); }

    template<typename FL, typename FR>
    auto fold(FL onLeft, FR onRight) const
    {
        return isLeft() ? onLeft(leftValue()) : onRight(rightValue());
    }

private:
    template<std::size_t I, typename V>
    Either(std::in_place_index_t<I> i, V &&value) : _value(i, std::forward<V>(value)) {}

    std::variant<L, R> _value;
};
