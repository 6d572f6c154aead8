// Windows: the physical adapters from WMI, on the calling thread's apartment.
#include "com/com_apartment.h"
#include "com/com_objects.h"
#include "mtu/adapter_listing.h"
#include "mtu/decimal_text.h"
#include "norr/errors.h"

#include <windows.h>

#include <string>
#include <wbemidl.h>

namespace {

class Bstr {
public:
    explicit Bstr(const wchar_t* text) : FText(SysAllocString(text)) {
        if (FText == nullptr)
            throw norr::Exception("Out of memory");
    }
    ~Bstr() { SysFreeString(FText); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    operator BSTR() const { return FText; }

private:
    BSTR FText;
};

void Check(HRESULT result, const char* what) {
    if (FAILED(result))
        throw norr::Exception(std::string(what) + " failed (HRESULT " +
                              std::to_string(static_cast<unsigned long>(result)) + ")");
}

// The calls go out under the user's own identity; WMI's providers need impersonation.
void AllowImpersonation(IUnknown* proxy) {
    Check(CoSetProxyBlanket(proxy, RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_DEFAULT, COLE_DEFAULT_PRINCIPAL,
                            RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                            EOAC_NONE),
          "CoSetProxyBlanket");
}

void ReadProperty(IWbemClassObject* object, const wchar_t* name, Variant& value) {
    Check(object->Get(name, 0, value.Out(), nullptr, nullptr), "Reading an adapter property");
}

bool IsAbsent(const VARIANT& value) {
    return value.vt == VT_NULL || value.vt == VT_EMPTY;
}

std::u16string NameText(const VARIANT& value) {
    if (IsAbsent(value))
        return {};
    if (value.vt != VT_BSTR)
        throw norr::Exception("Adapter name is not text");
    return {reinterpret_cast<const char16_t*>(value.bstrVal), SysStringLen(value.bstrVal)};
}

// WMI hands its unsigned 32-bit integers over as VT_I4; the bits are the value.
std::u16string IndexText(const VARIANT& value) {
    if (IsAbsent(value))
        return {};
    Variant converted;
    Check(VariantChangeType(converted.Out(), const_cast<VARIANT*>(&value), 0, VT_I4),
          "Reading the interface index");
    return DecimalText(static_cast<uint32_t>(converted.Value().lVal));
}

class WMIAdapterListing final : public AdapterListing {
public:
    std::optional<Adapter> Next() override {
        if (FAdapters.Get() == nullptr)
            RunQuery();
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        // Anything but S_OK ends the listing, as the enumeration of the result does.
        if (FAdapters->Next(static_cast<LONG>(WBEM_INFINITE), 1, object.Out(), &returned) != S_OK ||
            returned != 1)
            return std::nullopt;
        Variant name;
        ReadProperty(object.Get(), L"Name", name);
        Variant index;
        ReadProperty(object.Get(), L"InterfaceIndex", index);
        return Adapter{NameText(name.Value()), IndexText(index.Value())};
    }

private:
    void RunQuery() {
        Check(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(FLocator.Out())),
              "Creating the WMI locator");
        // No user name or password: the current user's own credentials.
        Check(FLocator->ConnectServer(Bstr(L"root\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr,
                                      nullptr, FServices.Out()),
              "Connecting to WMI");
        AllowImpersonation(FServices.Get());
        // Forward-only, and without "return immediately": the call returns a complete result.
        Check(FServices->ExecQuery(
                  Bstr(L"WQL"),
                  Bstr(L"SELECT * FROM Win32_NetworkAdapter WHERE PhysicalAdapter = 1"),
                  WBEM_FLAG_FORWARD_ONLY, nullptr, FAdapters.Out()),
              "The adapter query");
        AllowImpersonation(FAdapters.Get());
    }

    // Declared first, so that it ends after every interface below has been released.
    ComApartment FApartment;
    ComPtr<IWbemLocator> FLocator;
    ComPtr<IWbemServices> FServices;
    ComPtr<IEnumWbemClassObject> FAdapters;
};

} // namespace

std::unique_ptr<AdapterListing> OpenSystemAdapterListing() {
    return std::make_unique<WMIAdapterListing>();
}
