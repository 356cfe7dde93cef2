/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page functions, lowers ASCII letters
 * only, and encodes and decodes standard padded base64. Each converter first measures with a null
 * buffer, then fills a string of exactly that size.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdint>

namespace {

// A character's index here is its six-bit value; SextetOf inverts this.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits a base64 character stands for; -1 for any other character.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

template <class Char>
Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // Passing the explicit length keeps the terminator out of the count, so out holds no trailing
  // null.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &out[0], size);
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = AsciiLower(c);
  return text;
}

bool DecodeBase64(std::string_view text, std::vector<BYTE>* bytes) {
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  // One or two trailing '=' mark a last group that carries two or one bytes; the loop below stops
  // before them.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<BYTE> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  // Each character shifts six bits into group, and every fourth one flushes 24 bits as three
  // bytes.
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const int sextet = SextetOf(text[i]);
    if (sextet < 0) return false;
    group = group << 6 | static_cast<uint32_t>(sextet);
    if (i % 4 == 3) {
      out.push_back(static_cast<BYTE>(group >> 16));
      out.push_back(static_cast<BYTE>(group >> 8));
      out.push_back(static_cast<BYTE>(group));
      group = 0;
    }
  }
  // The leftover sextets' spare low bits (two or four) are dropped by the shifts.
  if (padding == 1) {  // 18 bits carry two bytes
    out.push_back(static_cast<BYTE>(group >> 10));
    out.push_back(static_cast<BYTE>(group >> 2));
  } else if (padding == 2) {  // 12 bits carry one byte
    out.push_back(static_cast<BYTE>(group >> 4));
  }
  *bytes = std::move(out);
  return true;
}

std::string EncodeBase64(const void* data, size_t size) {
  const BYTE* in = static_cast<const BYTE*>(data);
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    // Missing input bytes read as zero, and their characters become '='; for example, two bytes
    // give three characters and one '='.
    const size_t left = std::min<size_t>(3, size - i);
    uint32_t group = uint32_t{in[i]} << 16;
    if (left > 1) group |= uint32_t{in[i + 1]} << 8;
    if (left > 2) group |= in[i + 2];
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += left > 1 ? kAlphabet[group >> 6 & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}
