#pragma once
// Lazily created process-wide instance. T derives from Singlton<T> and may override
// onCreate() for set-up that needs the instance to exist already (reading files, other
// singletons). Construction is thread-safe; onCreate() and later use are main-thread only.

template <class T>
class Singlton {
 public:
  virtual ~Singlton() = default;

  static T& shared() {
    static T instance;
    static bool firstrun = true;
    if (firstrun) {
      // Cleared before the call so that a shared() reached again from inside onCreate()
      // gets the (partly set up) instance instead of recursing into onCreate() forever.
      firstrun = false;
      instance.onCreate();
    }
    return instance;
  }

 public:
  virtual void onCreate() {}

 protected:
  Singlton() = default;

 private:
  Singlton(const Singlton&) = delete;
  Singlton& operator=(const Singlton&) = delete;
};
