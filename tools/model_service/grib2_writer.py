"""GRIB2 messages as the model service's grib filter writes them for its answers: edition 2,
one field a message, a regular latitude/longitude grid (template 3.0), a field at a point in
time (template 4.0), simple packing (template 5.0) without a bitmap.

Each message: section 0 (indicator), 1 (identification), 3 (grid), 4 (product), 5 (data
representation), 6 (bitmap indicator 255: none), 7 (data), 8 ("7777"); no local section 2.
Octets are big-endian; signed integers are a sign bit and a magnitude, as GRIB2 has them.
Packing: Y * 10^D = R + X * 2^E with E = 0, R the field's least value times 10^D (a whole
number, exact as an IEEE float), X as few bits as the field's range needs; a field whose
values all round to one number has no bits and is written with D = 0 (R is then the value
itself whatever a reader makes of D). Standard library only.
"""

import struct

# The service's own identification: NCEP (centre 7), the GFS (generating process 96).
CENTRE_NCEP = 7
GENERATING_PROCESS_GFS = 96
MASTER_TABLES_VERSION = 2
LOCAL_TABLES_VERSION = 1
SHAPE_SPHERE_6371229 = 6  # the earth the GFS's grids are on
LEVEL_ISOBARIC = 100  # value in Pa
UNIT_HOUR = 1

# name: (discipline, category, number, decimal scale D: the packing keeps 10^-D)
PARAMETERS = {
    "HGT": (0, 3, 5, 0),  # geopotential height, m, to 1 m
    "TMP": (0, 0, 0, 2),  # temperature, K, to 0.01
    "RH": (0, 1, 1, 1),  # relative humidity, %, to 0.1
    "UGRD": (0, 2, 2, 2),  # eastward wind, m/s, to 0.01
    "VGRD": (0, 2, 3, 2),  # northward wind, m/s, to 0.01
}

MICRO = 1000000  # angles are in millionths of a degree


def signed(value, size):
    """A GRIB2 signed integer: the top bit the sign, the rest the magnitude."""
    magnitude = abs(value)
    if magnitude >= 1 << (8 * size - 1):
        raise ValueError(f"{value} does not fit {size} octets")
    return (magnitude | ((1 << (8 * size - 1)) if value < 0 else 0)).to_bytes(size, "big")


def unsigned(value, size):
    return value.to_bytes(size, "big")


def micro_degrees(degrees):
    return round(degrees * MICRO)


class Grid:
    """A regular latitude/longitude grid as the filter cuts it: rows from north to south,
    columns from west to east (scanning mode 0). Longitudes in degrees as they are written:
    0..360 or -180..180; the eastern below the western when the grid crosses 0 (0..360) or
    the 180th meridian (-180..180)."""

    def __init__(self, north, south, west, east, columns, rows, step=0.25):
        self.north, self.south, self.west, self.east = north, south, west, east
        self.columns, self.rows, self.step = columns, rows, step

    @property
    def points(self):
        return self.columns * self.rows


def section(number, body):
    """A section 1 to 7: its length (4 octets, itself included), its number, its body."""
    return unsigned(5 + len(body), 4) + bytes([number]) + body


def identification(reference):
    """Section 1: who made it and the reference time (the model run, UTC), a forecast."""
    body = (
        unsigned(CENTRE_NCEP, 2)
        + unsigned(0, 2)  # sub-centre
        + bytes([MASTER_TABLES_VERSION, LOCAL_TABLES_VERSION])
        + bytes([1])  # significance of the reference time: start of the forecast
        + unsigned(reference.year, 2)
        + bytes([reference.month, reference.day, reference.hour, reference.minute, reference.second])
        + bytes([0])  # production status: operational
        + bytes([1])  # type of data: forecast
    )
    return section(1, body)


def grid_definition(grid):
    """Section 3 with template 3.0, regular latitude/longitude."""
    body = (
        bytes([0])  # the grid is defined by a template
        + unsigned(grid.points, 4)
        + bytes([0, 0])  # no list of points per row
        + unsigned(0, 2)  # template 3.0
        + bytes([SHAPE_SPHERE_6371229])
        + bytes([0]) + unsigned(0, 4)  # radius: given by the shape
        + bytes([0]) + unsigned(0, 4)  # major axis
        + bytes([0]) + unsigned(0, 4)  # minor axis
        + unsigned(grid.columns, 4)  # Ni
        + unsigned(grid.rows, 4)  # Nj
        + unsigned(0, 4)  # basic angle 0: angles in millionths of a degree
        + unsigned(0, 4)
        + signed(micro_degrees(grid.north), 4)  # the first point: north-west
        + signed(micro_degrees(grid.west), 4)
        + bytes([0x30])  # both increments given; winds relative to east and north
        + signed(micro_degrees(grid.south), 4)  # the last point: south-east
        + signed(micro_degrees(grid.east), 4)
        + unsigned(micro_degrees(grid.step), 4)  # Di
        + unsigned(micro_degrees(grid.step), 4)  # Dj
        + bytes([0])  # scanning mode: west to east, north to south, rows consecutive
    )
    return section(3, body)


def product_definition(category, number, level_pa, forecast_hours):
    """Section 4 with template 4.0: a parameter at an isobaric level, at a point in time."""
    body = (
        unsigned(0, 2)  # no vertical coordinate values
        + unsigned(0, 2)  # template 4.0
        + bytes([category, number])
        + bytes([2])  # type of generating process: forecast
        + bytes([0])  # background process
        + bytes([GENERATING_PROCESS_GFS])
        + unsigned(0, 2) + bytes([0])  # hours and minutes after the data cut-off
        + bytes([UNIT_HOUR])
        + signed(forecast_hours, 4)
        + bytes([LEVEL_ISOBARIC, 0]) + unsigned(level_pa, 4)  # first surface: scale 0, in Pa
        + bytes([255, 255]) + unsigned(0xFFFFFFFF, 4)  # no second surface
    )
    return section(4, body)


def pack(values, decimal_scale):
    """Simple packing: (reference value R, D, bits per value, the packed octets)."""
    factor = 10 ** decimal_scale
    scaled = [round(v * factor) for v in values]
    least = min(scaled)
    if abs(least) >= 1 << 24:
        raise ValueError("the least value does not fit the reference value exactly")
    largest = max(scaled) - least
    bits = largest.bit_length()
    if bits == 0:
        return float(least) / factor, 0, 0, b""
    # Eight values take exactly `bits` octets, so whole groups of eight pack without carry.
    out = bytearray()
    offsets = [s - least for s in scaled]
    offsets += [0] * (-len(offsets) % 8)
    for start in range(0, len(offsets), 8):
        group = 0
        for x in offsets[start : start + 8]:
            group = (group << bits) | x
        out += group.to_bytes(bits, "big")
    used = (len(values) * bits + 7) // 8
    return float(least), decimal_scale, bits, bytes(out[:used])


def data_representation(count, reference, decimal_scale, bits):
    """Section 5 with template 5.0, simple packing, binary scale 0."""
    body = (
        unsigned(count, 4)
        + unsigned(0, 2)  # template 5.0
        + struct.pack(">f", reference)
        + signed(0, 2)  # binary scale E
        + signed(decimal_scale, 2)
        + bytes([bits])
        + bytes([0])  # the original values were floating point
    )
    return section(5, body)


def message(name, level_hpa, reference, forecast_hours, grid, values):
    """One GRIB2 message: the field `name` (a key of PARAMETERS) at a level (hPa), for the run
    `reference` (a UTC datetime) and a forecast hour, with one value a grid point in the
    grid's scanning order (rows from north to south, each from west to east)."""
    if len(values) != grid.points:
        raise ValueError(f"{len(values)} values for {grid.points} grid points")
    discipline, category, number, decimal_scale = PARAMETERS[name]
    reference_value, decimal_scale, bits, packed = pack(values, decimal_scale)
    body = (
        identification(reference)
        + grid_definition(grid)
        + product_definition(category, number, level_hpa * 100, forecast_hours)
        + data_representation(grid.points, reference_value, decimal_scale, bits)
        + section(6, bytes([255]))  # no bitmap: every point has its value
        + section(7, packed)
        + b"7777"
    )
    total = 16 + len(body)
    indicator = b"GRIB" + bytes([0, 0, discipline, 2]) + unsigned(total, 8)
    return indicator + body


def precision(name):
    """How far a value read back may be from the one given: half the packing's last step."""
    return 0.5 / 10 ** PARAMETERS[name][3]
