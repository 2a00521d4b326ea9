#include <windows.h>
#include <cstdio>
typedef WCHAR (WINAPI *UpFn)(WCHAR);
int wmain() {
  auto up = (UpFn)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar");
  int mism = 0, n = 0;
  FILE* f = _wfopen(L"upcase.txt", L"w");
  for (unsigned c = 0; c < 0x10000; ++c) {
    WCHAR a = (WCHAR)c, u = up(a);
    if (u != a) { fprintf(f, "%04X %04X\n", c, (unsigned)u); ++n; }
    // the oracle: CompareStringOrdinal must agree that c and its upper form are equal
    if (u != a && CompareStringOrdinal(&a, 1, &u, 1, TRUE) != CSTR_EQUAL) ++mism;
  }
  fclose(f);
  printf("pairs %d mismatches %d\n", n, mism);
  return mism == 0 ? 0 : 1;
}
