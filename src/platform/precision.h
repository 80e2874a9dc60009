#pragma once
// The records' arithmetic uses long double with 64 significant bits (the x87 format). The x87
// unit rounds to fewer bits when its control word says so: Linux starts every thread at 64,
// but threads Windows starts (QThread, std::async) begin at 53, and would round differently
// from the main thread. Every thread that computes calls this first.
namespace precision {

inline void useFullPrecision() {
#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>(control | 0x0300);  // precision control: 64 bits
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}

}  // namespace precision
