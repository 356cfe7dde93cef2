#pragma once

// One COM reference, released with its holder: for interfaces an engine gets from the platform
// (WIC's objects) and from out-parameters.

template <class T>
class ComHeld {
 public:
  ComHeld() = default;
  ComHeld(const ComHeld&) = delete;
  ComHeld& operator=(const ComHeld&) = delete;
  ~ComHeld() {
    if (object_) object_->Release();
  }
  T* operator->() const { return object_; }
  T* get() const { return object_; }
  T** out() { return &object_; }

 private:
  T* object_ = nullptr;
};
