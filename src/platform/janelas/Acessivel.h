// What assistive technology (MSAA) learns of a control of ours that Windows cannot tell by
// itself: the standard object of its window, with the role, name, value and state the
// control gives it. A screen reader may hold the object after the control is gone, so the
// control cuts it off (Desligar) when it goes; every call then answers "not connected".
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

#include "platform/sistema/Handle.h"

namespace plataforma {

class ObjetoAcessivel final : public IAccessible {
public:
    // The standard client object of hwnd with this role and these state bits added; empty
    // when Windows gives no standard object.
    static ComPtr<ObjetoAcessivel> Criar(HWND hwnd, LONG papel, LONG estado) noexcept;

    // What the control is (empty: the standard object's name) and what it shows now.
    void DefinirNome(const std::wstring& sNome) { sNome_ = sNome; }
    void DefinirValor(const std::wstring& sValor) { sValor_ = sValor; }

    // The answer to WM_GETOBJECT (OBJID_CLIENT); 0 when there is none.
    LRESULT Responder(WPARAM wParam) noexcept;

    // The control is gone.
    void Desligar() noexcept { padrao_.reset(); }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch: not offered; clients of MSAA call the methods directly.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                               DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IAccessible: role, name, value and state are ours; the rest is the standard object's.
    STDMETHODIMP get_accParent(IDispatch** ppdispParent) override;
    STDMETHODIMP get_accChildCount(long* pcountChildren) override;
    STDMETHODIMP get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    STDMETHODIMP get_accName(VARIANT varChild, BSTR* pszName) override;
    STDMETHODIMP get_accValue(VARIANT varChild, BSTR* pszValue) override;
    STDMETHODIMP get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP get_accState(VARIANT varChild, VARIANT* pvarState) override;
    STDMETHODIMP get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    STDMETHODIMP get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
    STDMETHODIMP get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    STDMETHODIMP get_accFocus(VARIANT* pvarChild) override;
    STDMETHODIMP get_accSelection(VARIANT* pvarChildren) override;
    STDMETHODIMP get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    STDMETHODIMP accSelect(long flagsSelect, VARIANT varChild) override;
    STDMETHODIMP accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                             VARIANT varChild) override;
    STDMETHODIMP accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    STDMETHODIMP accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    STDMETHODIMP accDoDefaultAction(VARIANT varChild) override;
    STDMETHODIMP put_accName(VARIANT varChild, BSTR szName) override;
    STDMETHODIMP put_accValue(VARIANT varChild, BSTR szValue) override;

private:
    ObjetoAcessivel(ComPtr<IAccessible> padrao, LONG papel, LONG estado) noexcept
        : padrao_(std::move(padrao)), papel_(papel), estado_(estado) {}
    ~ObjetoAcessivel() = default;

    // The standard object for one call, held for its length; empty once cut off.
    ComPtr<IAccessible> Padrao() const noexcept { return CopiarCom(padrao_.get()); }

    LONG refs_ = 1;
    ComPtr<IAccessible> padrao_;
    LONG papel_;
    LONG estado_;
    std::wstring sNome_;
    std::wstring sValor_;
};

// The accessible object of one of our controls: made when assistive technology first asks
// for it, told what the control shows from then on, and cut off when the control goes.
class AcessoDoControle {
public:
    AcessoDoControle(LONG papel, LONG estado) noexcept : papel_(papel), estado_(estado) {}
    ~AcessoDoControle() { Desligar(); }
    AcessoDoControle(const AcessoDoControle&) = delete;
    AcessoDoControle& operator=(const AcessoDoControle&) = delete;

    // From the control's window procedure (which catches what it raises): the answer to
    // WM_GETOBJECT (0: the standard object's), and the cut-off at WM_NCDESTROY; 0 for any
    // other message.
    LRESULT Mensagem(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // What the control is and shows, now and whenever the object is made.
    void DefinirNome(const std::wstring& sNome);
    void DefinirValor(const std::wstring& sValor);

    void Desligar() noexcept {
        if (objeto_) objeto_->Desligar();
    }

private:
    LONG papel_;
    LONG estado_;
    std::wstring sNome_;
    std::wstring sValor_;
    ComPtr<ObjetoAcessivel> objeto_;
};

}  // namespace plataforma
