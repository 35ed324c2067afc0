#pragma once
// TGroup: a view that owns other views, draws them back to front and routes events.
#include <functional>
#include <memory>
#include <vector>
#include "tv/view.h"

enum class TPhase { phFocused, phPreProcess, phPostProcess };
enum class TSelectMode { normalSelect, enterSelect, leaveSelect };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  // Takes ownership of p and puts it in front of all other subviews; returns p.
  template <class T>
  T* Insert(std::unique_ptr<T> p) {
    T* raw = p.get();
    InsertView(std::unique_ptr<TView>(std::move(p)), nullptr);
    return raw;
  }
  // Inserts p right in front of target (behind everything else in front of target).
  TView* InsertBefore(std::unique_ptr<TView> p, TView* target);
  // Hands the subview back to the caller (who then owns it).
  std::unique_ptr<TView> Remove(TView* p);
  // Removes and destroys.
  void Delete(TView* p) { Remove(p); }

  void Draw() override;
  void Redraw();
  void HandleEvent(TEvent& event) override;
  void SetState(ushort state, bool enable) override;
  void EndModal(ushort command) override;
  ushort Execute() override;
  ushort ExecView(TView* p);
  bool Valid(ushort command) override;
  ushort GetHelpCtx() override;
  void ChangeBounds(const TRect& bounds) override;
  std::size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  void Awaken() override;
  virtual void EventError(TEvent& event);

  void SetCurrent(TView* p, TSelectMode mode);
  void ResetCurrent();
  // The classic directions: forwards = false moves in insertion order (what Tab does),
  // forwards = true against it (Shift+Tab). Both wrap around.
  void SelectNext(bool forwards);
  bool FocusNext(bool forwards);
  TView* FindNext(bool forwards);
  void Lock();
  void Unlock();
  void ForEach(const std::function<void(TView*)>& action);
  TView* FirstThat(const std::function<bool(TView*)>& test);
  // Subviews from back to front, in insertion order unless reordered.
  const std::vector<std::unique_ptr<TView>>& SubViews() const { return SubViewList; }
  TView* First() const;  // the frontmost subview
  bool Contains(const TView* p) const;
  int IndexOf(const TView* p) const;
  // Moves p to the front of its siblings.
  void BringToFront(TView* p);

  TView* Current = nullptr;
  TPhase Phase = TPhase::phFocused;
  ushort EndState = 0;
  // Views that draw while the group is locked are shown when the last Unlock comes.
  int LockFlag = 0;

 protected:
  void InsertView(std::unique_ptr<TView> p, TView* target);
  std::vector<std::unique_ptr<TView>> SubViewList;

 private:
  void FocusView(TView* p, bool enable);
  void SelectView(TView* p, bool enable);
  void DoHandleEvent(TView* p, TEvent& event);
};
