#pragma once

#include <com/IUnknown.h>

#include <cstddef>
#include <utility>

// Holds one reference on a COM interface and releases it when dropped. Copies add a reference,
// moves pass it on. Taking a raw pointer adds a reference of the holder's own; attach() takes
// over a reference that the caller already owns (an out parameter's, for instance).
template <class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* raw) : p(raw)
    {
        if (p)
            p->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p) {}
    ComPtr(ComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    // Releases what is held and gives the slot for an out parameter that will hold a reference.
    T** put()
    {
        reset();
        return &p;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    void reset()
    {
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over the caller's reference on `raw`.
    void attach(T* raw)
    {
        reset();
        p = raw;
    }
    // Hands the reference to the caller, who must release it.
    [[nodiscard]] T* detach() { return std::exchange(p, nullptr); }
    void swap(ComPtr& other) noexcept { std::swap(p, other.p); }

    // Asks the object for the interface U (U::iid()). E_POINTER when nothing is held.
    template <class U> HRESULT as(ComPtr<U>& out) const
    {
        if (!p) {
            out.reset();
            return E_POINTER;
        }
        return p->QueryInterface(U::iid(), out.put_void());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p == b.p; }

private:
    T* p = nullptr; // one reference owned
};
