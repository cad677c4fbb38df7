#pragma once
// The VBScript function that the processor-id command defines in the script
// control and then runs: the first Win32_Processor's ProcessorId, or an
// empty value when there is no processor instance.

// 240 bytes: eight lines joined by CR LF, none after the last; the first
// line ends in one space.
inline constexpr char kCpuIdScript[] =
    "Function Getcpuid() \r\n"
    "Dim cpuSet,cpu\r\n"
    "    Set cpuSet = GetObject(\"winmgmts:{impersonationLevel=impersonate}\")"
    ".InstancesOf(\"Win32_Processor\")\r\n"
    "    For Each cpu In cpuSet\r\n"
    "      getcpuid=cpu.ProcessorId\r\n"
    "      exit for\r\n"
    "    Next\r\n"
    "end Function";

// The procedure the script defines.
inline constexpr char kCpuIdProcedure[] = "Getcpuid";
