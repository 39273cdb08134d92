// The accessible object of a control: ours where the control knows better, the standard
// one's everywhere else. COM calls come on the UI thread (the program's apartment) and
// never throw.
#include "platform/janelas/Acessivel.h"

#include <new>
#include <utility>

namespace plataforma {

namespace {

// MSAA passes either CHILDID_SELF (0) in a VT_I4 for the object itself or the id of a child
// element. The type is tested before lVal is read, because the union holds something else for
// other types. Only the control itself gets our own answers; other ids go to the standard object.
bool EuMesmo(const VARIANT& filho) noexcept {
    return filho.vt == VT_I4 && filho.lVal == CHILDID_SELF;
}

// The caller owns the BSTR and frees it with SysFreeString. An empty text still yields an
// allocated, zero-length BSTR and S_OK, so null here means only that memory ran out.
HRESULT CopiarTexto(const std::wstring& sTexto, BSTR* destino) noexcept {
    *destino = ::SysAllocStringLen(sTexto.data(), static_cast<UINT>(sTexto.size()));
    return *destino != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Both failures, no standard object and no memory for ours, come back as an empty pointer instead
// of an exception, so the caller has to test the result.
ComPtr<ObjetoAcessivel> ObjetoAcessivel::Criar(HWND hwnd, LONG papel, LONG estado) noexcept {
    ComPtr<IAccessible> padrao;
    if (FAILED(::CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(padrao.put())))) {
        return {};
    }
    // refs_ starts at 1, which counts the pointer returned here; every later holder adds its own
    // through AddRef.
    return ComPtr<ObjetoAcessivel>(new (std::nothrow) ObjetoAcessivel(std::move(padrao), papel, estado));
}

// LresultFromObject packs the object into a number that Windows carries back to the client, which
// may be another process. A failure arrives as a negative HRESULT; it is turned into 0, so that an
// error code is not taken for an object.
LRESULT ObjetoAcessivel::Responder(WPARAM wParam) noexcept {
    // After Desligar no new client is given the object, though those that already hold it may keep
    // it.
    if (!padrao_) return 0;
    const LRESULT resultado =
        ::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(this));
    return resultado > 0 ? resultado : 0;
}

STDMETHODIMP ObjetoAcessivel::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three.
    // Returning the same one for IUnknown also keeps the identity COM demands.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, __uuidof(IAccessible))) {
        *ppv = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ObjetoAcessivel::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

STDMETHODIMP_(ULONG) ObjetoAcessivel::Release() {
    // The count is kept in a local because refs_ no longer exists after delete this. Clients'
    // references decide the lifetime too, so the object must stay on the heap and be let go
    // through Release.
    const LONG restantes = ::InterlockedDecrement(&refs_);
    if (restantes == 0) delete this;
    return static_cast<ULONG>(restantes);
}

STDMETHODIMP ObjetoAcessivel::GetTypeInfoCount(UINT* pctinfo) {
    // A count of 0 tells clients that there is no type information, in agreement with the
    // E_NOTIMPL of GetTypeInfo.
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP ObjetoAcessivel::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo != nullptr) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ObjetoAcessivel::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

STDMETHODIMP ObjetoAcessivel::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// The out pointer is cleared before anything can fail, so a client never frees a stale value after
// an error. The connection is tested before our own name is used: once cut off, even a name still
// stored in sNome_ is not given.
STDMETHODIMP ObjetoAcessivel::get_accName(VARIANT varChild, BSTR* pszName) {
    if (pszName == nullptr) return E_POINTER;
    *pszName = nullptr;
    const auto padrao = Padrao();
    if (!padrao) return CO_E_OBJNOTCONNECTED;
    if (!EuMesmo(varChild) || sNome_.empty()) return padrao->get_accName(varChild, pszName);
    return CopiarTexto(sNome_, pszName);
}

// Unlike the name, an empty sValor_ does not fall back to the standard object: the client gets an
// empty string, meaning that the control shows nothing now.
STDMETHODIMP ObjetoAcessivel::get_accValue(VARIANT varChild, BSTR* pszValue) {
    if (pszValue == nullptr) return E_POINTER;
    *pszValue = nullptr;
    const auto padrao = Padrao();
    if (!padrao) return CO_E_OBJNOTCONNECTED;
    if (!EuMesmo(varChild)) return padrao->get_accValue(varChild, pszValue);
    return CopiarTexto(sValor_, pszValue);
}

// papel_ replaces the standard role entirely, whereas get_accState only adds to the standard
// state.
STDMETHODIMP ObjetoAcessivel::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
    if (pvarRole == nullptr) return E_POINTER;
    const auto padrao = Padrao();
    if (!padrao) return CO_E_OBJNOTCONNECTED;
    if (!EuMesmo(varChild)) return padrao->get_accRole(varChild, pvarRole);
    pvarRole->vt = VT_I4;
    pvarRole->lVal = papel_;
    return S_OK;
}

STDMETHODIMP ObjetoAcessivel::get_accState(VARIANT varChild, VARIANT* pvarState) {
    const auto padrao = Padrao();
    if (!padrao) return CO_E_OBJNOTCONNECTED;
    // The standard object answers first, since it knows the live state of the window, and estado_
    // is then merged in. Focusable (0x100000) with an estado_ of read-only (0x40) gives 0x100040.
    // Bits can only be added this way, never cleared, and an answer that is not a VT_I4 is left
    // alone.
    const HRESULT hr = padrao->get_accState(varChild, pvarState);
    if (SUCCEEDED(hr) && EuMesmo(varChild) && pvarState->vt == VT_I4) pvarState->lVal |= estado_;
    return hr;
}

// The rest is the standard object's.

STDMETHODIMP ObjetoAcessivel::get_accParent(IDispatch** ppdispParent) {
    // This and the methods below share one pattern: the local pointer keeps the standard object
    // alive even if Desligar resets padrao_ during the call, and arguments and result pass through
    // unchanged.
    const auto padrao = Padrao();
    return padrao ? padrao->get_accParent(ppdispParent) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accChildCount(long* pcountChildren) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accChildCount(pcountChildren) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accChild(varChild, ppdispChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accDescription(varChild, pszDescription) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accHelp(VARIANT varChild, BSTR* pszHelp) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accHelp(varChild, pszHelp) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accHelpTopic(pszHelpFile, varChild, pidTopic) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accKeyboardShortcut(varChild, pszKeyboardShortcut) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accFocus(VARIANT* pvarChild) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accFocus(pvarChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accSelection(VARIANT* pvarChildren) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accSelection(pvarChildren) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
    const auto padrao = Padrao();
    return padrao ? padrao->get_accDefaultAction(varChild, pszDefaultAction) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::accSelect(long flagsSelect, VARIANT varChild) {
    const auto padrao = Padrao();
    return padrao ? padrao->accSelect(flagsSelect, varChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                          VARIANT varChild) {
    const auto padrao = Padrao();
    return padrao ? padrao->accLocation(pxLeft, pyTop, pcxWidth, pcyHeight, varChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
    const auto padrao = Padrao();
    return padrao ? padrao->accNavigate(navDir, varStart, pvarEndUpAt) : CO_E_OBJNOTCONNECTED;
}

// When the answer is CHILDID_SELF, the client comes back to this object with that id, and so gets
// our role, name and value for the point it asked about.
STDMETHODIMP ObjetoAcessivel::accHitTest(long xLeft, long yTop, VARIANT* pvarChild) {
    const auto padrao = Padrao();
    return padrao ? padrao->accHitTest(xLeft, yTop, pvarChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::accDoDefaultAction(VARIANT varChild) {
    const auto padrao = Padrao();
    return padrao ? padrao->accDoDefaultAction(varChild) : CO_E_OBJNOTCONNECTED;
}

// This does not touch sNome_: while that is set, get_accName goes on answering with it.
STDMETHODIMP ObjetoAcessivel::put_accName(VARIANT varChild, BSTR szName) {
    const auto padrao = Padrao();
    return padrao ? padrao->put_accName(varChild, szName) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP ObjetoAcessivel::put_accValue(VARIANT varChild, BSTR szValue) {
    const auto padrao = Padrao();
    return padrao ? padrao->put_accValue(varChild, szValue) : CO_E_OBJNOTCONNECTED;
}

LRESULT AcessoDoControle::Mensagem(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY) Desligar();
    // The object id is 32 bits, however the message widened it.
    if (msg != WM_GETOBJECT || static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
    if (!objeto_) {
        auto novo = ObjetoAcessivel::Criar(hwnd, papel_, estado_);
        if (!novo) return 0;  // the standard object answers instead
        novo->DefinirNome(sNome_);
        novo->DefinirValor(sValor_);
        objeto_ = std::move(novo);
    }
    return objeto_->Responder(wParam);
}

void AcessoDoControle::DefinirNome(const std::wstring& sNome) {
    sNome_ = sNome;
    if (objeto_) objeto_->DefinirNome(sNome);
}

void AcessoDoControle::DefinirValor(const std::wstring& sValor) {
    sValor_ = sValor;
    if (objeto_) objeto_->DefinirValor(sValor);
}

}  // namespace plataforma
