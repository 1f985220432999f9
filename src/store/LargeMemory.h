#pragma once

// Memory for the list's large arrays: zeroed, and where the array spans whole 2 MB units, in
// huge pages if the system has them, so that a walk of random slots is not slowed by a miss of
// the address cache at every step.

#include <cstddef>
#include <type_traits>
#include <utility>

// Zeroed memory of `bytes` (> 0); throws std::bad_alloc.
void* AllocateZeroed(std::size_t bytes);
// Gives back what AllocateZeroed gave for the same `bytes`.
void FreeZeroed(void* memory, std::size_t bytes) noexcept;

// A fixed-size array of zero-initialised values in such memory.
template <typename T> class ZeroedArray {
    static_assert(std::is_trivial_v<T>, "all-zero bytes must be a valid T");

public:
    constexpr ZeroedArray() = default;
    explicit ZeroedArray(std::size_t size)
        : Data(static_cast<T*>(AllocateZeroed(size * sizeof(T))))
        , Count(size) {}
    ZeroedArray(ZeroedArray&& other) noexcept
        : Data(std::exchange(other.Data, nullptr))
        , Count(std::exchange(other.Count, 0)) {}
    ZeroedArray& operator=(ZeroedArray&& other) noexcept {
        std::swap(Data, other.Data);
        std::swap(Count, other.Count);
        return *this;
    }
    ~ZeroedArray() {
        if (Data)
            FreeZeroed(Data, Count * sizeof(T));
    }

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    T& operator[](std::size_t i) { return Data[i]; }
    const T& operator[](std::size_t i) const { return Data[i]; }
    T* begin() { return Data; }
    T* end() { return Data + Count; }
    const T* begin() const { return Data; }
    const T* end() const { return Data + Count; }

private:
    T* Data = nullptr;
    std::size_t Count = 0;
};
