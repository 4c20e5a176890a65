#pragma once
// Storage that the process takes with it: what is handed here is never
// destroyed, so a run's records are not walked node by node on the way out,
// and it stays reachable, so the leak checker does not count it.

#include <memory>
#include <type_traits>
#include <utility>

class KeptUntilExit {
 public:
  virtual ~KeptUntilExit() = default;

 private:
  friend void KeepUntilExit(std::unique_ptr<KeptUntilExit> kept);
  KeptUntilExit* next_ = nullptr;
};

void KeepUntilExit(std::unique_ptr<KeptUntilExit> kept);

// Moves OBJECT into storage that lives until the process ends.
template <typename T>
void KeepUntilExit(T&& object) {
  struct Holder : KeptUntilExit {
    explicit Holder(T&& o) : object(std::move(o)) {}
    std::remove_reference_t<T> object;
  };
  static_assert(!std::is_lvalue_reference_v<T>, "hand the object over with std::move");
  KeepUntilExit(std::unique_ptr<KeptUntilExit>(std::make_unique<Holder>(std::move(object))));
}
