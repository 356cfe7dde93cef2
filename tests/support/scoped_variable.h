#pragma once

// Environment variables of this process (and of the children it starts) for the length of a scope.

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Sets or clears (null) a variable, and puts back what was there when it goes.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::wstring old_;
  bool hadOld_ = false;
};

// Several at once, as name and value; an empty value clears. Put back in the reverse order, so a
// name given twice ends as it began.
class ScopedVariables {
 public:
  explicit ScopedVariables(const std::vector<std::pair<std::wstring, std::wstring>>& settings);
  ~ScopedVariables();

 private:
  std::vector<std::unique_ptr<ScopedVariable>> variables_;
};
