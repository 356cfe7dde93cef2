/*
 * Saves an environment variable, sets or clears it, and puts it back on destruction;
 * ScopedVariables keeps several of them.
 */
#include "support/scoped_variable.h"

ScopedVariable::ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
  // With no buffer the call gives the size including the terminator, or 0 when the variable is
  // unset. hadOld_ is set only when the second read fits, so its shorter result is the value's
  // length.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size > 0) {
    old_.resize(size);
    const DWORD length = GetEnvironmentVariableW(name, &old_[0], size);
    hadOld_ = length < size;
    old_.resize(hadOld_ ? length : 0);
  }
  SetEnvironmentVariableW(name, value);
}

ScopedVariable::~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), hadOld_ ? old_.c_str() : nullptr); }

ScopedVariables::ScopedVariables(const std::vector<std::pair<std::wstring, std::wstring>>& settings) {
  for (const auto& [name, value] : settings) {
    variables_.push_back(std::make_unique<ScopedVariable>(name.c_str(), value.empty() ? nullptr : value.c_str()));
  }
}

// Popping from the back destroys the last setting first, which is the order the restoring needs.
ScopedVariables::~ScopedVariables() {
  while (!variables_.empty()) variables_.pop_back();
}
