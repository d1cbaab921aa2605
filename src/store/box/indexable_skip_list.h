#pragma once

#include <QHash>

#include <array>
#include <cstddef>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

// An ordered map of at most 12 levels; each further level of a node with probability one half.
// A hash of the nodes beside it (open addressing, one pointer a slot, the key read from the node)
// finds a key's node at once, so look-ups and replacements of present keys never walk the levels.
// With `KeyOf`, a value carries its own key (a value is never stored under another key) and the
// nodes hold no copy of it.
template <class K, class V, int (*Compare)(const K &, const K &), const K &(*KeyOf)(const V &) = nullptr>
class IndexableSkipList
{
    // Told apart as template arguments, not by comparing the pointer: under -fsanitize=undefined GCC
    // does not take the address of a member of a class still being defined as a constant.
    using KeyOfType = const K &(*)(const V &);
    static constexpr bool kKeyInValue =
        !std::is_same_v<std::integral_constant<KeyOfType, KeyOf>, std::integral_constant<KeyOfType, nullptr>>;
    struct NoKey
    {
    };

public:
    static constexpr int kMaxHeight = 12;

    struct Node
    {
        [[no_unique_address]] std::conditional_t<kKeyInValue, NoKey, K> storedKey;
        V value;
        int levels;
        Node *next[1]; // `levels` links follow in the same allocation

        const K &key() const
        {
            if constexpr (kKeyInValue)
                return KeyOf(value);
            else
                return storedKey;
        }
    };

    IndexableSkipList() : _random(std::random_device{}())
    {
        _head = allocNode(kMaxHeight);
        _tail.fill(_head);
    }
    ~IndexableSkipList()
    {
        clear();
        freeNode(_head, true);
    }
    IndexableSkipList(const IndexableSkipList &) = delete;
    IndexableSkipList &operator=(const IndexableSkipList &) = delete;

    size_t length() const { return _length; }
    // Room for `count` keys in the hash, so a large batch does not grow it step by step.
    void reserve(size_t count)
    {
        if (count * 4 > _slots.size() * 3)
            _rehash(_capacityFor(count));
    }
    int height() const { return _height; }

    Node *_getNode(const K &key) const
    {
        if (_slots.empty())
            return nullptr;
        for (size_t i = _home(key);; i = (i + 1) & _mask) {
            Node *n = _slots[i];
            if (!n || n->key() == key)
                return n;
        }
    }

    const V *get(const K &key) const
    {
        Node *n = _getNode(key);
        return n ? &n->value : nullptr;
    }

    // Returns the previous value when the key was present.
    std::optional<V> insert(const K &key, V value)
    {
        if (Node *found = _getNode(key)) {
            std::optional<V> old(std::move(found->value));
            found->value = std::move(value);
            return old;
        }
        Node *update[kMaxHeight];
        if (_tail[0] != _head && Compare(key, _tail[0]->key()) > 0) {
            // Past the last key (keys written in order, a box read back): the last node of every
            // level is where it goes, no walk needed.
            for (int i = 0; i < _height; ++i)
                update[i] = _tail[i];
        } else {
            Node *prev = _head;
            for (int i = _height - 1; i >= 0; --i) {
                Node *node = prev->next[i];
                while (node && Compare(key, node->key()) > 0) {
                    prev = node;
                    node = node->next[i];
                }
                update[i] = prev;
            }
        }
        int level = 0;
        while (level < kMaxHeight - 1 && (_random() & 1u) == 0)
            ++level;
        if (level >= _height) {
            level = _height;
            update[_height] = _head;
            ++_height;
        }
        Node *n = allocNode(level + 1);
        if constexpr (!kKeyInValue)
            new (&n->storedKey) K(key);
        new (&n->value) V(std::move(value));
        for (int i = 0; i <= level; ++i) {
            n->next[i] = update[i]->next[i];
            update[i]->next[i] = n;
            if (!n->next[i])
                _tail[i] = n;
        }
        ++_length;
        if (_length * 4 > _slots.size() * 3)
            _rehash(_capacityFor(_length));
        _place(n);
        return std::nullopt;
    }

    std::optional<V> remove(const K &key)
    {
        if (!_getNode(key))
            return std::nullopt;
        Node *update[kMaxHeight];
        Node *prev = _head;
        for (int i = _height - 1; i >= 0; --i) {
            Node *node = prev->next[i];
            while (node && Compare(key, node->key()) > 0) {
                prev = node;
                node = node->next[i];
            }
            update[i] = prev;
        }
        Node *n = prev->next[0];
        if (!n || Compare(key, n->key()) != 0)
            return std::nullopt;
        for (int i = 0; i < n->levels; ++i) {
            if (update[i]->next[i] == n)
                update[i]->next[i] = n->next[i];
            if (_tail[i] == n)
                _tail[i] = update[i];
        }
        if (n->levels == _height && _height > 1 && _head->next[_height - 1] == nullptr)
            --_height;
        _unplace(n);
        std::optional<V> old(std::move(n->value));
        freeNode(n, false);
        --_length;
        return old;
    }

    void clear()
    {
        Node *n = _head->next[0];
        while (n) {
            Node *next = n->next[0];
            freeNode(n, false);
            n = next;
        }
        for (int i = 0; i < kMaxHeight; ++i)
            _head->next[i] = nullptr;
        _height = 1;
        _length = 0;
        _slots.clear();
        _slots.shrink_to_fit();
        _mask = 0;
        _tail.fill(_head);
    }

    // Walks the entries in key order.
    template <class F>
    void forEach(F &&f) const
    {
        for (Node *n = _head->next[0]; n; n = n->next[0])
            f(n->key(), n->value);
    }
    Node *first() const { return _head->next[0]; }

private:
    static Node *allocNode(int levels)
    {
        const size_t bytes = offsetof(Node, next) + sizeof(Node *) * static_cast<size_t>(levels);
        Node *n = static_cast<Node *>(::operator new(bytes));
        n->levels = levels;
        for (int i = 0; i < levels; ++i)
            n->next[i] = nullptr;
        return n;
    }
    static void freeNode(Node *n, bool head)
    {
        if (!head) {
            if constexpr (!kKeyInValue)
                n->storedKey.~K();
            n->value.~V();
        }
        ::operator delete(n);
    }

    // Slots for `count` keys at most three quarters full: a power of two, 16 at least.
    static size_t _capacityFor(size_t count)
    {
        size_t c = 16;
        while (c * 3 < count * 4)
            c *= 2;
        return c;
    }
    // The high bits of a multiplicative hash, the well mixed ones.
    size_t _home(const K &key) const { return size_t((quint64(qHash(key, 0)) * 0x9E3779B97F4A7C15ull) >> _shift); }
    void _place(Node *n)
    {
        size_t i = _home(n->key());
        while (_slots[i])
            i = (i + 1) & _mask;
        _slots[i] = n;
    }
    void _rehash(size_t capacity)
    {
        std::vector<Node *> old(capacity, nullptr);
        old.swap(_slots);
        _mask = capacity - 1;
        _shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1)
            --_shift;
        for (Node *n : old) {
            if (n)
                _place(n);
        }
    }
    // Takes the node out of its slot and moves later nodes of its run back, so no probe run breaks.
    void _unplace(Node *n)
    {
        size_t i = _home(n->key());
        while (_slots[i] != n)
            i = (i + 1) & _mask;
        for (size_t j = (i + 1) & _mask; _slots[j]; j = (j + 1) & _mask) {
            const size_t home = _home(_slots[j]->key());
            // The node at j may fill the hole at i when its home is not within (i, j].
            if (((j - home) & _mask) >= ((j - i) & _mask)) {
                _slots[i] = _slots[j];
                i = j;
            }
        }
        _slots[i] = nullptr;
    }

    Node *_head;
    std::minstd_rand _random;
    int _height = 1;
    size_t _length = 0;
    std::vector<Node *> _slots; // empty, or a power of two of slots
    size_t _mask = 0;
    int _shift = 64;
    std::array<Node *, kMaxHeight> _tail; // the last node of each level (the head when it has none)
};
