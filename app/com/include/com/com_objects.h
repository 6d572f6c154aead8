#pragma once

#include <objbase.h>
#include <oleauto.h>

// Owners of COM's reference-counted interfaces and VARIANTs.

// Holds one COM interface and releases it.
template <typename Interface> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (FPointer != nullptr)
            FPointer->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* operator->() const { return FPointer; }
    Interface* Get() const { return FPointer; }
    Interface** Out() { return &FPointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&FPointer); }

private:
    Interface* FPointer = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&FValue); }
    ~Variant() { VariantClear(&FValue); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* Out() { return &FValue; }
    const VARIANT& Value() const { return FValue; }

private:
    VARIANT FValue;
};
