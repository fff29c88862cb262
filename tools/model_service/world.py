"""The synthetic world the model service stand-in serves: the weather at any latitude,
longitude, isobaric level and time, from closed formulas, so that a test can tell exactly
what a station between grid points and forecast hours must hold.

Notation: lat and lon in degrees (lon in either convention: it only enters through sines
and cosines of whole multiples, so 350 and -10 are the same place), p the level in hPa,
h = t / 3600 the valid time in hours since 1970-01-01T00Z (UTC seconds / 3600), angles in the
sines in radians (lon' = lon in radians, lat' = lat in radians).

The jet streams, one a hemisphere, each a band around an axis that meanders with longitude
and drifts east with time:

    axis north  latN(lon, t) = 42 + 8 sin(4 lon' - 0.030 h + 0.5)
    axis south  latS(lon, t) = -(48 + 6 sin(3 lon' - 0.025 h + 2.0))
    core speed at 250 hPa (m/s)
                SN(lon, t) = 60 + 6 sin(2 lon' - 0.020 h + 1.0)    (105 to 128 kt)
                SS(lon, t) = 57 + 5 sin(lon' - 0.015 h + 4.0)      (101 to 121 kt)
    direction   along the axis: alpha = atan2(d(axis)/d(lon), cos(axis)), the angle from
                east towards north (the wind blows from about 270 - alpha degrees: west-south-
                westerly where the axis climbs north, west-north-westerly where it falls)
    speed at a point
                S = core * G(p) * exp(-(lat - axis)^2 / (2 * 3.5^2))
    G(p)        925: 0.25  850: 0.32  700: 0.45  600: 0.55  500: 0.67  400: 0.82
                300: 0.95  250: 1.00  200: 0.90  150: 0.68  100: 0.45

The wind, east (U) and north (V) components in m/s:

    U = sum over both jets of S cos(alpha) + (5 + 2 cos(lon' + 0.3) cos(lat'))
    V = sum over both jets of S sin(alpha) + 3 sin(2 lon' - 0.05 h) cos(lat')

U is never below 3 m/s (each jet's cos(alpha) is positive), so the direction is defined
everywhere.

The frontal zones under the jets: F = tanh((lat - latS) / 4) - tanh((lat - latN) / 4) - 1,
+1 in the tropics between the jets, -1 poleward of them, smooth across each.

    height (m)        Z  = Z0(p) + AZ(p) F + 15 sin(2 lon' - 0.01 h) cos(lat')
    temperature (K)   T  = T0(p) + AT(p) F + 0.5 sin(lon' + 2 pi h / 24) cos(lat')
    humidity (%)      RH = 52.5 + 47.5 sin(3 lon' + 2 lat' + 0.04 h + 0.3 k) cos(2 lat' - 0.02 h)
                           (k: the level's index, 0 for 925 hPa), so 5 to 100

    Z0(p), T0(p)      the standard atmosphere's height and temperature of the level:
                      Z0 = 44330.8 (1 - (p / 1013.25)^0.190263) up to 11,000 m, then
                      11000 + 6341.6 ln(226.32 / p); T0 = 288.15 - 0.0065 Z0, 216.65 above
    AZ(p) (m)         925: 20  850: 25  700: 35  600: 40  500: 50  400: 55  300: 60
                      250: 60  200: 55  150: 45  100: 35
    AT(p) (K)         925: 12  850: 11  700: 10  600: 9  500: 8  400: 7  300: 5  250: 3
                      200: 0  150: -3  100: -5
                      (warm tropics below the tropopause, which lies near 250-200 hPa
                      poleward of the jets and higher in the tropics, cold tropics above)

Scales: on the jet's flanks the wind changes by up to about 6 kt between neighbouring 0.25
degree points and by about 5 kt in an hour, and the temperature by up to 0.75 K between rows;
the curvature is small enough that bilinear interpolation in a 0.25 degree cell and linear
interpolation between hours stay well within 1 kt, 2 degrees, 0.3 K and 30 ft of the formula
(check_model_service.py samples it). Standard library only.
"""

import math

LEVELS_HPA = (925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100)
FIELDS = ("HGT", "TMP", "RH", "UGRD", "VGRD")

JET_FACTOR = {925: 0.25, 850: 0.32, 700: 0.45, 600: 0.55, 500: 0.67, 400: 0.82, 300: 0.95, 250: 1.00, 200: 0.90, 150: 0.68, 100: 0.45}
HEIGHT_AMPLITUDE = {925: 20, 850: 25, 700: 35, 600: 40, 500: 50, 400: 55, 300: 60, 250: 60, 200: 55, 150: 45, 100: 35}
TEMPERATURE_AMPLITUDE = {925: 12, 850: 11, 700: 10, 600: 9, 500: 8, 400: 7, 300: 5, 250: 3, 200: 0, 150: -3, 100: -5}
JET_WIDTH_DEG = 3.5
FRONT_WIDTH_DEG = 4.0
KNOTS_PER_MS = 3600.0 / 1852.0
FEET_PER_METRE = 1.0 / 0.3048


def standard_height(p):
    """The standard atmosphere's geopotential height (m) of the pressure p (hPa)."""
    if p >= 226.32:
        return 44330.8 * (1.0 - (p / 1013.25) ** 0.190263)
    return 11000.0 + 6341.6 * math.log(226.32 / p)


def standard_temperature(p):
    """The standard atmosphere's temperature (K) at the pressure p (hPa)."""
    return max(288.15 - 0.0065 * standard_height(p), 216.65)


class Jet:
    """One jet stream at one longitude and time: its axis, its core speed at 250 hPa (m/s)
    and the angle of its flow from east towards north (radians)."""

    __slots__ = ("latitude", "core_speed", "angle")

    def __init__(self, latitude, slope, core_speed):
        self.latitude = latitude
        self.core_speed = core_speed
        # slope: degrees of latitude per degree of longitude along the axis
        self.angle = math.atan2(slope, math.cos(math.radians(latitude)))

    def speed(self, latitude, level):
        """The jet's wind speed (m/s) at a latitude and level of this longitude."""
        offset = (latitude - self.latitude) / JET_WIDTH_DEG
        return self.core_speed * JET_FACTOR[level] * math.exp(-0.5 * offset * offset)

    def direction(self):
        """Where the jet's wind blows from, degrees true."""
        return (270.0 - math.degrees(self.angle)) % 360.0


def jets(lon, t):
    """The northern and the southern jet at a longitude (degrees) and time (UTC seconds)."""
    x = math.radians(lon)
    h = t / 3600.0
    to_deg = math.pi / 180.0  # d(sin(k lon'))/d(lon in degrees) = k cos(...) pi/180
    phase_n = 4 * x - 0.030 * h + 0.5
    phase_s = 3 * x - 0.025 * h + 2.0
    north = Jet(
        42.0 + 8.0 * math.sin(phase_n),
        8.0 * 4 * math.cos(phase_n) * to_deg,
        60.0 + 6.0 * math.sin(2 * x - 0.020 * h + 1.0),
    )
    south = Jet(
        -(48.0 + 6.0 * math.sin(phase_s)),
        -6.0 * 3 * math.cos(phase_s) * to_deg,
        57.0 + 5.0 * math.sin(x - 0.015 * h + 4.0),
    )
    return north, south


def jet_latitude(lon, t, hemisphere="north"):
    """The latitude of a jet's axis (degrees) at a longitude and time."""
    north, south = jets(lon, t)
    return (north if hemisphere == "north" else south).latitude


def jet_core_speed(lon, level, t, hemisphere="north"):
    """A jet's speed on its axis (m/s) at a longitude, level and time."""
    north, south = jets(lon, t)
    return (north if hemisphere == "north" else south).core_speed * JET_FACTOR[level]


class _Column:
    """What depends on the longitude and time only: computed once a grid column."""

    __slots__ = ("x", "h", "jets", "background_u", "background_v", "height_wave", "heat_wave")

    def __init__(self, lon, t):
        self.x = math.radians(lon)
        self.h = t / 3600.0
        self.jets = jets(lon, t)
        self.background_u = 2.0 * math.cos(self.x + 0.3)
        self.background_v = 3.0 * math.sin(2 * self.x - 0.05 * self.h)
        self.height_wave = 15.0 * math.sin(2 * self.x - 0.01 * self.h)
        self.heat_wave = 0.5 * math.sin(self.x + 2 * math.pi * self.h / 24.0)


def _values(lat, column, levels):
    """{level: (HGT, TMP, RH, UGRD, VGRD)} at a latitude of a column."""
    north, south = column.jets
    y = math.radians(lat)
    cos_lat = math.cos(y)
    front = (
        math.tanh((lat - south.latitude) / FRONT_WIDTH_DEG)
        - math.tanh((lat - north.latitude) / FRONT_WIDTH_DEG)
        - 1.0
    )
    # Each jet's shape across its band, the same at every level but for G(p).
    bands = []
    for jet in (north, south):
        offset = (lat - jet.latitude) / JET_WIDTH_DEG
        strength = jet.core_speed * math.exp(-0.5 * offset * offset)
        bands.append((strength * math.cos(jet.angle), strength * math.sin(jet.angle)))
    jet_u = bands[0][0] + bands[1][0]
    jet_v = bands[0][1] + bands[1][1]
    background_u = 5.0 + column.background_u * cos_lat
    background_v = column.background_v * cos_lat
    humidity_lat = math.cos(2 * y - 0.02 * column.h)
    out = {}
    for level in levels:
        k = LEVELS_HPA.index(level)
        g = JET_FACTOR[level]
        out[level] = (
            standard_height(level) + HEIGHT_AMPLITUDE[level] * front + column.height_wave * cos_lat,
            standard_temperature(level) + TEMPERATURE_AMPLITUDE[level] * front + column.heat_wave * cos_lat,
            52.5 + 47.5 * math.sin(3 * column.x + 2 * y + 0.04 * column.h + 0.3 * k) * humidity_lat,
            g * jet_u + background_u,
            g * jet_v + background_v,
        )
    return out


def at(lat, lon, level, t):
    """The world at one point: a dict HGT (m), TMP (K), RH (%), UGRD and VGRD (m/s)."""
    if level not in JET_FACTOR:
        raise ValueError(f"no level {level} hPa in this world")
    values = _values(lat, _Column(lon, t), (level,))[level]
    return dict(zip(FIELDS, values))


def grid(lats, lons, levels, t):
    """The world on a grid: {level: {field: [values]}}, row by row (lats outer, lons inner),
    the same numbers at() gives point by point."""
    columns = [_Column(lon, t) for lon in lons]
    out = {level: {name: [] for name in FIELDS} for level in levels}
    for lat in lats:
        for column in columns:
            for level, values in _values(lat, column, levels).items():
                fields = out[level]
                for name, value in zip(FIELDS, values):
                    fields[name].append(value)
    return out


def wind(u, v):
    """(direction the wind blows from in degrees true 0..360, speed in knots) of U and V."""
    speed = math.hypot(u, v) * KNOTS_PER_MS
    direction = math.degrees(math.atan2(-u, -v)) % 360.0
    return direction, speed
