#!/usr/bin/env python3
"""Writes the parameter database files into English/.

The drive models, menus and option modules are our own inventions. Run it again after
changing it and commit its output: the build only copies the files.
"""
import os
import random
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "English")

OHM = "\u2126"
DEG = "\u00b0C"

# --- parameter families ---------------------------------------------------------------
# Each entry: (caption, units, decimal places, minimum, maximum). A caption with "{n}"
# repeats for a range.


def fam(caption, count, units="", dp=0, lo=0, hi=1, start=1):
    return [(caption.format(n=i), units, dp, lo, hi) for i in range(start, start + count)]


def one(caption, units="", dp=0, lo=0, hi=1):
    return [(caption, units, dp, lo, hi)]


CURRENT_MENUS = {
    0: ("Quick Set-up", one("Minimum Speed", "rpm", 1, 0, 3000) + one("Maximum Speed", "rpm", 1, 0, 3000)
        + one("Acceleration Rate", "s", 3, 0, 100) + one("Deceleration Rate", "s", 3, 0, 100)
        + one("Reference Selector") + one("Motor Rated Current", "A", 2, 0, 500)
        + one("Motor Rated Voltage", "V", 0, 0, 690) + one("Motor Rated Speed", "rpm", 2, 0, 4000)
        + one("Motor Rated Power Factor", "", 2, 0, 1) + one("Number of Motor Poles")
        + fam("Quick Parameter {n}", 40, "", 0, 0, 100)),
    1: ("Frequency / Speed Reference", one("Reference Selected", "rpm", 1, -3000, 3000)
        + one("Pre-skip Filter Reference", "rpm", 1, -3000, 3000) + one("Pre-ramp Reference", "rpm", 1, -3000, 3000)
        + fam("Preset Reference {n}", 64, "rpm", 1, -3000, 3000) + fam("Skip Reference {n}", 8, "rpm", 1, 0, 3000)
        + fam("Skip Reference Band {n}", 8, "rpm", 1, 0, 250) + fam("Analog Reference {n} Scaling", 4, "", 3, 0, 4)
        + fam("Reference Selector Flag {n}", 16) + one("Jog Reference", "rpm", 1, 0, 400)
        + fam("Keypad Reference {n}", 8, "rpm", 1, -3000, 3000)),
    2: ("Ramps", one("Post Ramp Reference", "rpm", 1, -3000, 3000) + one("Ramp Enable")
        + fam("Acceleration Rate {n}", 8, "s", 3, 0, 100) + fam("Deceleration Rate {n}", 8, "s", 3, 0, 100)
        + fam("S Ramp Acceleration Limit {n}", 4, "s", 3, 0, 100) + one("Ramp Mode") + one("Ramp Hold")
        + fam("Ramp Rate Select Bit {n}", 8) + one("Jog Acceleration Rate", "s", 3, 0, 100)
        + one("Jog Deceleration Rate", "s", 3, 0, 100) + fam("Ramp Profile Point {n}", 60, "%", 1, 0, 100)),
    5: ("Motor Control", one("Output Frequency", "Hz", 2, -550, 550) + one("Output Voltage", "V", 0, 0, 690)
        + one("Output Power", "kW", 2, -100, 100) + one("Motor Rpm", "rpm", 0, -3000, 3000)
        + one("D.C. Bus Voltage", "V", 0, 0, 900) + one("Rated Frequency", "Hz", 1, 0, 550)
        + one("Stator Resistance", OHM, 5, 0, 1000) + one("Transient Inductance", "mH", 3, 0, 500)
        + one("Magnetising Current", "A", 2, 0, 500) + one("Maximum Switching Frequency", "kHz", 0, 2, 16)
        + one("Flux Level", "?", 0, 0, 200) + fam("Motor Map Point {n}", 90, "%", 1, 0, 200)),
    6: ("Sequencer and Clock", one("Stop Mode") + one("Supply Loss Mode") + one("Hold Zero Speed")
        + fam("Sequencer Bit {n}", 40) + one("Powered-up Time", "min", 0, 0, 100000)
        + one("Run Time", "min", 0, 0, 100000) + one("Energy Meter", "kWh", 1, 0, 999)
        + fam("Clock Channel {n}", 60, "s", 0, 0, 60)),
    7: ("Analog I/O", fam("Analog Input {n}", 3, "%", 2, -100, 100)
        + fam("Analog Input {n} Offset", 3, "%", 2, -100, 100) + fam("Analog Input {n} Mode", 3)
        + fam("Analog Output {n} Source", 2) + fam("Analog Output {n} Scaling", 2, "", 3, 0, 4)
        + one("Stack Temperature", DEG, 0, 0, 120) + one("Auxiliary Temperature", DEG, 0, 0, 120)
        + fam("Thermistor Threshold {n}", 4, OHM, 0, 0, 5000) + fam("Analog Calibration {n}", 70, "", 0, 0, 1000)),
    8: ("Digital I/O", fam("Digital I/O {n} State", 6) + fam("Digital Input 0{n} State", 4, "", 0, 0, 1, 4)
        + fam("Digital I/O {n} Invert", 6) + fam("Digital I/O {n} Source / Destination", 6)
        + one("Relay 1 Output State") + one("Safe Torque Off Input State")
        + fam("Digital I/O Logic Word {n}", 80)),
    9: ("Programmable Logic, Motorised Pot, Binary Sum", fam("Logic Function {n} Output", 2)
        + fam("Logic Function {n} Source 1", 2) + fam("Logic Function {n} Source 2", 2)
        + one("Motorised Pot Output", "%", 2, -100, 100) + one("Motorised Pot Rate", "s", 0, 0, 250)
        + fam("Binary Sum Bit {n}", 3) + one("Binary Sum Output") + fam("Timer {n} Output", 2)
        + fam("Logic Table Row {n}", 70)),
    10: ("Status and Trips", one("Drive OK") + one("Running") + one("Zero Speed") + one("Running At Or Below Minimum Speed")
         + one("Below Set Speed") + one("At Speed") + one("Above Set Speed") + one("Rated Load Reached")
         + one("Current Limit Active") + one("Regenerating") + one("Braking Resistor Active")
         + one("Braking Resistor Alarm") + one("Direction Commanded") + one("Direction Running")
         + one("Supply Loss") + one("Under Voltage Active") + fam("Trip {n}", 10)
         + fam("Trip {n} Time", 10, "s", 0, 0, 86400) + one("Status Word") + fam("Alarm Word {n}", 60)),
    11: ("General Drive Set-up", one("Option Synchronisation Select") + one("Drive Derivative")
         + one("Serial Address") + one("Serial Mode") + one("Serial Baud Rate")
         + one("Drive Rated Current", "A", 2, 0, 500) + one("Software Version") + one("Software Sub-version")
         + one("User Security Code") + one("Drive Mode") + fam("Parameter Display {n}", 90)),
    12: ("Threshold Detectors, Variable Selectors and Brake Control Function",
         fam("Threshold Detector {n} Output", 2) + fam("Threshold Detector {n} Level", 2, "%", 2, 0, 100)
         + fam("Threshold Detector {n} Hysteresis", 2, "%", 2, 0, 25) + fam("Variable Selector {n} Output", 2, "%", 2, -100, 100)
         + one("Brake Controller Brake Release") + one("Upper Current Threshold", "%", 0, 0, 200)
         + one("Brake Release Frequency", "Hz", 1, 0, 20) + fam("Selector Input {n}", 80, "", 0, 0, 1000)),
    13: ("Position Control", one("Revolution Error") + one("Position Error") + one("Fine Position Error")
         + one("Position Controller Mode") + one("Position Controller P Gain", "rad/s/rad", 2, 0, 100)
         + one("Orientation Position") + one("Orientation Acceptance Window") + fam("Position Profile {n}", 100)),
    14: ("User PID Controller", one("PID Output", "%", 2, -100, 100) + one("PID Reference", "%", 2, -100, 100)
         + one("PID Feedback", "%", 2, -100, 100) + one("PID Error", "%", 2, -100, 100)
         + one("PID Proportional Gain", "", 3, 0, 4) + one("PID Integral Gain", "", 3, 0, 4)
         + one("PID Derivative Gain", "", 3, 0, 4) + fam("PID Setpoint {n}", 90, "%", 2, -100, 100)),
    18: ("Application Menu 1", fam("Application Menu 1 Power-down Save Integer", 1)
         + fam("Application Menu 1 Read-only Integer {n}", 20, "", 0, -32768, 32767)
         + fam("Application Menu 1 Read-write Integer {n}", 20, "", 0, -32768, 32767)
         + fam("Application Menu 1 Read-write Bit {n}", 10) + fam("Application Menu 1 Long Integer {n}", 150)),
    19: ("Application Menu 2", fam("Application Menu 2 Read-only Integer {n}", 20, "", 0, -32768, 32767)
         + fam("Application Menu 2 Read-write Integer {n}", 20, "", 0, -32768, 32767)
         + fam("Application Menu 2 Long Integer {n}", 160)),
    20: ("Application Menu 3", fam("Application Menu 3 Integer {n}", 40, "", 0, -32768, 32767)
         + fam("Application Menu 3 Long Integer {n}", 160)),
    21: ("Second Motor Parameters", one("M2 Maximum Reference Clamp", "rpm", 1, 0, 3000)
         + one("M2 Minimum Reference Clamp", "rpm", 1, 0, 3000) + one("M2 Reference Selector")
         + one("M2 Acceleration Rate 1", "s", 3, 0, 100) + one("M2 Deceleration Rate 1", "s", 3, 0, 100)
         + one("M2 Rated Frequency", "Hz", 1, 0, 550) + one("M2 Rated Current", "A", 2, 0, 500)
         + one("M2 Stator Resistance", OHM, 5, 0, 1000) + fam("M2 Map Point {n}", 80, "%", 1, 0, 200)),
    22: ("Additional Menu 0 Set-up", fam("Parameter 00.{n:03d} Set-up", 80)),
    23: ("Not Allocated", fam("Spare {n}", 10)),
    24: ("Drive Network", one("Network Address") + one("Network Status") + fam("Network Word {n}", 30)),
    25: ("Option Slot 1 Application Parameters", fam("Slot 1 Application Parameter {n}", 120, "", 0, -32768, 32767)),
    26: ("Option Slot 2 Application Parameters", fam("Slot 2 Application Parameter {n}", 120, "", 0, -32768, 32767)),
    27: ("Option Slot 3 Application Parameters", fam("Slot 3 Application Parameter {n}", 120, "", 0, -32768, 32767)),
    28: ("Option Slot 4 Application Parameters", fam("Slot 4 Application Parameter {n}", 120, "", 0, -32768, 32767)),
    29: ("Reserved Menu", fam("Reserved {n}", 20)),
    30: ("Onboard User Programming", fam("User Program Integer {n}", 100, "", 0, -32768, 32767)),
}

# Menus whose content depends on the mode: (mode attribute, caption, parameters).
MENU3 = [
    ("Open-Loop", "Frequency Slaving, Speed Feedback and Speed Control",
     one("Final Demand Reference", "Hz", 2, -550, 550) + one("Frequency Slaving Enable")
     + one("Frequency Slaving Ratio Numerator", "", 3, 0, 1000) + fam("Frequency Input {n}", 90, "Hz", 2, 0, 500)),
    ("RFC-A RFC-S", "Speed Feedback and Speed Control",
     one("Final Speed Reference", "rpm", 1, -3000, 3000) + one("Speed Feedback", "rpm", 1, -3000, 3000)
     + one("Speed Error", "rpm", 1, -3000, 3000) + one("Speed Controller Output", "%", 2, -300, 300)
     + fam("Speed Controller Proportional Gain Kp{n}", 2, "s/rad", 4, 0, 200)
     + fam("Speed Controller Integral Gain Ki{n}", 2, "s^2/rad", 2, 0, 655)
     + fam("Feedback Channel {n}", 100, "", 0, 0, 65535)),
    ("Regeneration", "Regen Supply Control",
     one("Supply Frequency", "Hz", 1, 45, 65) + one("Supply Voltage", "V", 0, 0, 690)
     + one("DC Bus Voltage Set Point", "V", 0, 0, 900) + fam("Regen Channel {n}", 80)),
]
MENU4_CAPTIONS = {"Open-Loop": "Torque and Current Control", "RFC-A": "Current Control",
                  "RFC-S": "Current Control", "Regeneration": "Regen Current Control"}
MENU4 = (one("Current Magnitude", "A", 2, 0, 500) + one("Torque Producing Current", "A", 2, -500, 500)
         + one("Magnetising Current", "A", 2, -500, 500) + one("Final Current Reference", "%", 1, -300, 300)
         + one("Motoring Current Limit", "%", 1, 0, 300) + one("Regen Current Limit", "%", 1, 0, 300)
         + fam("Current Loop Point {n}", 100, "%", 1, 0, 300))

MODULE_PARAMS = (one("Module ID") + one("Software Version") + one("Hardware Version") + one("Serial Number")
                 + one("Status") + one("Reset") + one("Default") + one("Error", "", 0, 0, 255))


def module_params(extra):
    return MODULE_PARAMS + extra


MODULE_EXTRAS = {
    "VX-Resolver": one("Resolver Turns") + one("Resolver Excitation", "", 0, 0, 3) + one("Position", "", 0, 0, 65535),
    "VX-Encoder": one("Encoder Type") + one("Lines Per Revolution", "", 0, 0, 50000) + one("Speed", "rpm", 1, -3000, 3000),
    "VX-SinCos": one("Sine Periods Per Revolution") + one("Supply Voltage", "V", 1, 5, 15),
    "VX-IOLite": fam("Digital Input {n}", 4) + fam("Analog Input {n}", 2, "%", 1, -100, 100),
    "VX-IOPlus": fam("Digital I/O {n}", 8) + fam("Analog Output {n}", 2, "mA", 2, 0, 20),
    "VX-Timer": one("Real Time Clock Seconds", "s", 0, 0, 59) + one("Timer Mode"),
    "VX-Serial": one("Node Address") + one("Baud Rate", "baud", 0, 0, 115200) + one("Parity"),
    "VX-Fieldbus": one("Node Address") + one("Data Rate", "kbit/s", 0, 0, 12000) + fam("Input Mapping {n}", 10),
    "VX-Netlink": one("IP Address 1") + one("IP Address 2") + one("Link Status"),
    "VX-Safety": one("Safety State") + one("Safe Speed Limit", "rpm", 1, 0, 3000),
    "VX-Canline": one("Node Address") + one("Bit Rate", "kbit/s", 0, 0, 1000),
    "VX-Ringbus": one("Ring Position") + one("Cycle Time", "us", 0, 0, 4000) + fam("PDO Mapping {n}", 8),
    "VX-Appcore": one("Program Status") + fam("Task Time {n}", 4, "ms", 1, 0, 100),
    "VX-Logic": fam("Logic Register {n}", 6),
    "VX-Motion": one("Motion Profile") + one("Following Error", "", 0, -10000, 10000),
    "VX-Register": fam("Register {n}", 8, "", 0, -32768, 32767),
    "VX-Gridsync": one("Grid Frequency", "Hz", 2, 45, 65) + one("Phase Angle", "deg", 1, -180, 180),
    "VX-Metering": one("Energy", "kWh", 1, 0, 10000) + one("Power Factor", "", 2, 0, 1),
    "Ethernet": one("IP Address") + one("Subnet Mask") + one("Gateway") + one("Link Speed", "Mbit/s", 0, 0, 100),
}

LIST_A = ["VX-Resolver", "VX-Encoder", "VX-SinCos", "VX-IOLite", "VX-IOPlus", "VX-Timer", "VX-Serial",
          "VX-Fieldbus", "VX-Logic", "VX-Motion", "VX-Register"]
LIST_B = ["VX-Resolver", "VX-Canline", "VX-Encoder", "VX-IOLite", "VX-Serial", "VX-Fieldbus", "VX-Netlink", "VX-Logic"]
LIST_C = ["VX-Resolver", "VX-Encoder", "VX-SinCos", "VX-IOLite", "VX-IOPlus", "VX-Ringbus", "VX-Netlink",
          "VX-Serial", "VX-Fieldbus", "VX-Safety", "VX-Axis1", "VX-Axis2", "VX-Appcore", "VX-Logic",
          "VX-Motion", "VX-Register"]
LIST_D = ["VX-Resolver", "VX-Encoder", "VX-SinCos", "VX-IOLite", "VX-Serial", "VX-Ringbus", "VX-Netlink",
          "VX-Safety", "VX-Logic", "VX-Motion", "VX-Register"]
LIST_F = ["KM-Resolver", "KM-Encoder", "KM-Encoder Plus", "KM-SinCos", "KM-Universal", "KM-IO Lite",
          "KM-IO Plus", "KM-IO Timer", "KM-IO 24", "KM-IO 120", "KM-IO 240", "KM-Serial", "KM-Fieldbus",
          "KM-Netlink", "KM-Canline", "KM-Ringbus", "KM-Loop", "KM-Interbus", "KM-Appcore",
          "KM-Appcore Lite", "KM-Axis", "KM-Register", "KM-Safety", "KM-Slm", "KM-Scale"]
LIST_U = ["KM-Small IO", "KM-Small Serial", "KM-Small Bus", "KM-Small Encoder"]

# Modules with slot menus of their own: (slot menu number, caption, parameters).
SLOT_MENUS = {
    "VX-Axis1": [(1, "Axis Set-up", fam("Axis Set-up {n}", 20)), (2, "Axis Tuning", fam("Axis Gain {n}", 12, "", 3, 0, 50))],
    "VX-Axis2": [(1, "Axis Set-up", fam("Axis Set-up {n}", 20)), (2, "Axis Tuning", fam("Axis Gain {n}", 12, "", 3, 0, 50)),
                 (3, "Cam Table", fam("Cam Point {n}", 40, "", 0, -32768, 32767))],
    "VX-Axis3": [(1, "Axis Set-up", fam("Axis Set-up {n}", 20))],
    "VX-Appcore": [(1, "Program Variables", fam("Program Integer {n}", 50, "", 0, -32768, 32767)),
                   (2, "Program Timers", fam("Program Timer {n}", 10, "ms", 0, 0, 10000))],
    "VX-Ringbus": [(1, "Process Data", fam("Process Data Word {n}", 16))],
}
MODULE_EXTRAS["VX-Axis1"] = one("Axis State") + one("Axis Position", "", 0, -100000, 100000)
MODULE_EXTRAS["VX-Axis2"] = one("Axis State") + one("Axis Position", "", 0, -100000, 100000)
MODULE_EXTRAS["VX-Axis3"] = one("Axis State")


def legacy_module_extras(name):
    rnd = random.Random(name)
    return fam(name[3:] + " Setting {n}", rnd.randint(4, 12), "", 0, 0, 100)


# --- XML writing ----------------------------------------------------------------------

def param_xml(num, p, indent, modes=None, caption_modes=None, units_modes=None):
    caption, units, dp, lo, hi = p
    attrs = f' num="{num}"'
    if modes:
        attrs += f" modes={quoteattr(modes)}"
    if dp or lo or hi != 1:
        attrs += f' dp="{dp}" min="{lo}" max="{hi}"'
    out = [f"{indent}<parameter{attrs}>"]
    if caption_modes:
        out += [f"<caption mode={quoteattr(m)}>{escape(c)}</caption>" for m, c in caption_modes]
    else:
        out.append(f"<caption>{escape(caption)}</caption>")
    if units_modes:
        out += [f"<units mode={quoteattr(m)}>{escape(u)}</units>" for m, u in units_modes]
    elif units:
        # No units element at all reads as no units, and keeps the big files quicker to load.
        out.append(f"<units>{escape(units)}</units>")
    out.append("</parameter>")
    return "".join(out)


def menu_xml(num, caption, params, mode=None, alpha=None, option=None, captions=None, modes_for=None):
    attrs = f' num="{num}"'
    if alpha:
        attrs += f' alpha="{alpha}"'
    if mode:
        attrs += f" mode={quoteattr(mode)}"
    if option:
        attrs += f" option={quoteattr(option)}"
    lines = [f"    <menu{attrs}>"]
    if captions:
        lines += [f"      <caption mode={quoteattr(m)}>{escape(c)}</caption>" for m, c in captions]
    else:
        lines.append(f"      <caption>{escape(caption)}</caption>")
    for i, p in enumerate(params, start=1):
        extra = modes_for(i, p) if modes_for else {}
        lines.append(param_xml(i, p, "      ", **extra))
    lines.append("    </menu>")
    return "\n".join(lines)


def option_xml(name, params, slot_menus=None, caption=None):
    lines = [f"    <option id={quoteattr(name)}>", f"      <caption>{escape(caption or name)}</caption>"]
    for i, p in enumerate(params, start=1):
        lines.append(param_xml(i, p, "      "))
    if slot_menus:
        lines.append("      <slotset>")
        for num, cap, ps in slot_menus:
            lines.append(f'        <slotmenu num="{num}"><caption>{escape(cap)}</caption>')
            for i, p in enumerate(ps, start=1):
                lines.append(param_xml(i, p, "          "))
            lines.append("        </slotmenu>")
        lines.append("      </slotset>")
    lines.append("    </option>")
    return "\n".join(lines)


def document(version, menus, options):
    body = ['<?xml version="1.0" encoding="UTF-8"?>', f"<QRParamInfo version={quoteattr(version)}>",
            "  <parameterset>"]
    body += menus
    body.append("  </parameterset>")
    if options:
        body.append("  <optionset>")
        body += options
        body.append("  </optionset>")
    body.append("</QRParamInfo>")
    return "\n".join(body) + "\n"


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def not_fitted(num, alpha=None):
    return menu_xml(num, "Option Not Fitted", [], alpha=alpha)


def mode_dependent_5(i, p):
    # Output frequency reads as speed in the closed-loop modes.
    if p[0] == "Output Frequency":
        return {"caption_modes": [("Open-Loop", "Output Frequency"), ("RFC-A RFC-S", "Output Speed"),
                                  ("Regeneration", "Supply Frequency")],
                "units_modes": [("Open-Loop Regeneration", "Hz"), ("RFC-A RFC-S", "rpm")]}
    if p[0] == "Transient Inductance":
        return {"modes": "Open-Loop RFC-A"}
    return {}


def current_model(version, menu_numbers, options, slot_setup=(15, 16, 17), ethernet=False, modes=None,
                  param_limit=None):
    """A current-generation database with the given drive menus."""
    menus = []
    for num in menu_numbers:
        if num == 3:
            for mode, cap, ps in MENU3:
                if modes and not any(m in mode for m in modes):
                    continue
                menus.append(menu_xml(3, cap, ps[:param_limit], mode=mode))
        elif num == 4:
            caps = [(m, c) for m, c in MENU4_CAPTIONS.items() if not modes or m in modes]
            menus.append(menu_xml(4, None, MENU4[:param_limit], captions=caps))
        elif num in slot_setup:
            menus.append(not_fitted(num))
        elif num == 24 and ethernet:
            menus.append(menu_xml(24, "Ethernet Set-up", []))
        else:
            cap, ps = CURRENT_MENUS[num]
            menus.append(menu_xml(num, cap, ps[:param_limit], modes_for=mode_dependent_5 if num == 5 else None))
    # A hidden factory menu: never listed.
    menus.append(menu_xml(26, "Factory Calibration", fam("Calibration {n}", 5), alpha="AA"))
    opts = [option_xml(name, module_params(MODULE_EXTRAS[name]), SLOT_MENUS.get(name)) for name in options]
    return document(version, menus, opts)


# Letter menus of the Osprin drives: letter, caption, parameters.
LETTER_MENUS = [
    ("A", "Basic", one("Maximum Frequency", "Hz", 1, 0, 550) + one("Minimum Frequency", "Hz", 1, 0, 550)
     + one("Acceleration Time", "s", 1, 0, 600) + one("Deceleration Time", "s", 1, 0, 600)
     + fam("Basic Setting {n}", 20)),
    ("B", "Motor", one("Motor Rated Current", "A", 2, 0, 100) + one("Motor Rated Voltage", "V", 0, 0, 480)
     + one("Stator Resistance", OHM, 3, 0, 100) + fam("Motor Setting {n}", 20)),
    ("C", "Control", fam("Control Setting {n}", 30)),
    ("D", "Monitor", one("Output Frequency", "Hz", 2, -550, 550) + one("Output Current", "A", 2, 0, 100)
     + one("DC Bus Voltage", "V", 0, 0, 800) + one("Heatsink Temperature", DEG, 0, 0, 120)
     + fam("Monitor Value {n}", 30)),
    ("E", "Inputs and Outputs", fam("Terminal {n} Function", 12) + fam("Terminal {n} State", 12)),
    ("F", "Protection", fam("Trip History {n}", 10) + fam("Protection Level {n}", 10, "%", 0, 0, 200)),
    ("G", "Communication", one("Serial Address") + one("Serial Baud Rate", "baud", 0, 0, 115200)),
]


def osprin(version, with_canopen):
    menus = []
    for i, (letter, cap, ps) in enumerate(LETTER_MENUS):
        menus.append(menu_xml(ord(letter) - ord("A"), cap, ps, alpha=letter))
    menus.append(menu_xml(11, "Numbered Service Menu", fam("Service Counter {n}", 12, "h", 0, 0, 100000)))
    menus.append(not_fitted(15, alpha="P"))
    menus.append(not_fitted(16, alpha="Q"))
    menus.append(not_fitted(17, alpha="R"))
    menus.append(menu_xml(26, "Factory", fam("Factory {n}", 5), alpha="AA"))
    menus.append(menu_xml(27, "Application", fam("Application Value {n}", 140, "", 0, -32768, 32767), alpha="AB"))
    menus.append(menu_xml(28, "Application Extension", fam("Extension Value {n}", 40), alpha="AC"))
    names = LIST_B if with_canopen else [n for n in LIST_B if n != "VX-Canline"]
    opts = [option_xml(n, module_params(MODULE_EXTRAS[n])) for n in names]
    return document(version, menus, opts)


LEGACY_MENUS = {
    1: ("Speed Reference", fam("Preset Speed {n}", 8, "rpm", 0, -3000, 3000) + one("Reference Selector")
        + one("Jog Reference", "rpm", 0, 0, 400) + fam("Reference Value {n}", 40, "rpm", 0, -3000, 3000)),
    2: ("Ramps", fam("Acceleration Rate {n}", 8, "s", 1, 0, 600) + fam("Deceleration Rate {n}", 8, "s", 1, 0, 600)),
    3: ("Speed Loop", one("Speed Demand", "rpm", 0, -3000, 3000) + one("Speed Feedback", "rpm", 0, -3000, 3000)
        + fam("Speed Loop Gain {n}", 4, "", 2, 0, 100)),
    4: ("Current Loop", one("Current Magnitude", "A", 1, 0, 300) + one("Active Current", "A", 1, -300, 300)
        + fam("Current Limit {n}", 4, "%", 0, 0, 200)),
    5: ("Motor Control", one("Output Frequency", "Hz", 1, -500, 500) + one("Output Voltage", "V", 0, 0, 690)
        + one("Output Power", "kW", 1, -100, 100) + one("Stator Resistance", OHM, 3, 0, 100)
        + fam("Motor Value {n}", 30)),
    6: ("Drive Sequencer", fam("Sequencer Bit {n}", 30)),
    7: ("Analog I/O", fam("Analog Input {n}", 3, "%", 1, -100, 100) + one("Heatsink Temperature", DEG, 0, 0, 120)),
    8: ("Digital I/O", fam("Terminal {n} State", 10)),
    10: ("Status", one("Drive Healthy") + one("Drive Running") + one("Zero Speed") + fam("Last Trip {n}", 10)),
    11: ("Drive Set-up", one("Serial Address") + one("Software Version") + fam("Display Parameter {n}", 20)),
    12: ("Programmable Thresholds", fam("Threshold {n}", 10, "%", 0, 0, 100)),
    20: ("Large Integers", fam("Long Integer {n}", 120, "", 0, -32768, 32767)),
}


def legacy(version, modes, option_menu_16=False, options=False):
    menus = []
    mode_list = " ".join(modes) if modes else None
    for num, (cap, ps) in LEGACY_MENUS.items():
        if num == 3 and modes:
            # The speed loop only exists with speed feedback.
            closed = " ".join(m for m in modes if m != "opl")
            if closed:
                menus.append(menu_xml(3, cap, ps, mode=closed))
            menus.append(menu_xml(3, "Frequency Slaving", fam("Slaving Setting {n}", 10), mode="opl")
                         if "opl" in modes else "")
            continue
        if num == 5 and modes:
            def legacy_modes(i, p):
                if p[0] == "Output Frequency" and "clv" in modes:
                    return {"caption_modes": [("opl", "Output Frequency"), ("clv ser", "Motor Speed")],
                            "units_modes": [("opl", "Hz"), ("clv ser", "rpm")]}
                if i == 2:
                    return {"modes": "opl clv"}
                return {}
            menus.append(menu_xml(5, cap, ps, modes_for=legacy_modes))
            continue
        menus.append(menu_xml(num, cap, ps))
    for num in (15, 16, 17):
        if option_menu_16 and num == 16:
            menus.append(menu_xml(16, "Small Option Set-up", []))
            for name in LIST_U:
                menus.append(menu_xml(16, name[3:], module_params(legacy_module_extras(name)), option=name))
        elif not option_menu_16:
            menus.append(menu_xml(num, "Option Not Fitted", []))
    menus = [m for m in menus if m]
    opts = []
    if options:
        for name in LIST_F:
            slot = [(1, "Module Set-up", fam("Module Set-up {n}", 10))] if name in ("KM-Axis", "KM-Appcore") else None
            opts.append(option_xml(name, module_params(legacy_module_extras(name)), slot))
    return document(version, menus, opts)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.endswith(".xml"):
            os.remove(os.path.join(OUT, name))
    full = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27,
            28, 29, 30]
    write("Halvern_D4_V01.08.00.xml",
          current_model("01.08.00", full, LIST_C + ["Ethernet"], ethernet=True))
    write("Halvern_F8_V01.08.00.xml",
          current_model("01.08.00", full, LIST_C + ["VX-Axis3"], param_limit=40))
    write("Halvern_C1_V01.03.00.xml",
          current_model("01.03.00", [0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 15], LIST_A, slot_setup=(15,),
                        modes=("Open-Loop", "RFC-A"), param_limit=40))
    write("Halvern_Lite_V01.00.02.xml",
          current_model("01.00.02", [0, 1, 2, 3, 4, 5, 7, 8, 10, 11], [], slot_setup=(),
                        modes=("Open-Loop",), param_limit=30))
    write("Halvern_Servo_S1_V02.01.00.xml",
          current_model("02.01.00", [0, 1, 2, 3, 4, 5, 10, 11, 13, 15, 16, 17], LIST_D,
                        modes=("RFC-S",), param_limit=50))
    write("Osprin_K1_V03.00.xml", osprin("03.00", False))
    write("Osprin_K2_V03.00.xml", osprin("03.00", True))
    write("tarrow_sx_en.xml", legacy("V2.10", ["opl", "clv", "ser"], option_menu_16=True))
    write("tarrow_mx_en.xml", legacy("V3.04", ["opl", "clv", "ser", "reg"], options=True))
    write("quell_s1_en.xml", legacy("V1.20", None, options=True))


if __name__ == "__main__":
    main()
