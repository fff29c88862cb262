#!/usr/bin/perl
# Reads, one per line, a report written by our encoder and the block values it was
# written from (as `metar_corpus encode` prints them), decodes each report with an
# independent decoder, Geo::METAR, and checks that it reads every group and finds the
# same wind, visibility, temperature, dew point and pressure within the rounding of the
# report's groups. Prints every failure and a summary; exits 1 on any failure.
use strict;
use warnings;
use Geo::METAR;

my ($total, $failed) = (0, 0);

sub miles_hundredths {    # "1 1/2", "3/4", "10" -> hundredths of a statute mile
    my ($text) = @_;
    my $value = 0;
    for my $part (split /\s+/, $text) {
        if ($part =~ m{^(\d+)/(\d+)$}) { $value += $1 / $2; }
        elsif ($part =~ /^\d+$/) { $value += $part; }
        else { return undef; }
    }
    return $value * 100;
}

while (my $line = <STDIN>) {
    chomp $line;
    next if $line eq '';
    my ($text, $direction, $variable, $speed, $gust, $range, $temperature, $dew, $qnh) = split /\t/, $line;
    $total++;
    my @problems;
    my $m = Geo::METAR->new;
    $m->metar($text);

    my @unknown = @{ $m->{UNKNOWN} || [] };
    push @problems, "groups not read: @unknown" if @unknown;
    my ($station) = split / /, $text;
    push @problems, "station " . ($m->{SITE} // "none") unless defined $m->{SITE} && $m->{SITE} eq $station;

    # Wind: direction within the 10-degree rounding of the group, speed and gust exact.
    if (!defined $m->{WIND_KTS}) {
        push @problems, "no wind";
    } else {
        push @problems, "wind speed $m->{WIND_KTS}, expected $speed" unless $m->{WIND_KTS} == $speed;
        my $geo_gust = $m->{WIND_GUST_KTS} eq '' ? 0 : $m->{WIND_GUST_KTS};
        push @problems, "gust $geo_gust, expected $gust" unless $geo_gust == $gust;
        if ($variable) {
            push @problems, "direction $m->{WIND_DIR_DEG}, expected variable" unless $m->{WIND_DIR_DEG} eq 'Variable';
        } elsif ($speed > 0 || $gust > 0) {
            my $difference = abs($m->{WIND_DIR_DEG} - $direction) % 360;
            $difference = 360 - $difference if $difference > 180;
            push @problems, "direction $m->{WIND_DIR_DEG}, expected $direction" if $difference > 5;
        }
    }

    # Visibility: metres or statute miles, against hundredths of a mile.
    my $visibility = $m->{VISIBILITY} // '';
    if ($visibility =~ /^(\d+) meters$/) {
        if ($1 == 9999) {
            push @problems, "visibility 10 km or more, expected range $range" unless $range >= 622;
        } else {
            my $hundredths = $1 / 16.09344;
            push @problems, "visibility $1 m, expected range $range" if abs($hundredths - $range) > 0.5;
        }
    } elsif ($visibility =~ /^(.*) statute miles$/) {
        my $hundredths = miles_hundredths($1);
        push @problems, "visibility '$visibility', expected range $range"
            unless defined $hundredths && abs($hundredths - $range) <= 0.5;
    } else {
        push @problems, "visibility '$visibility'";
    }

    # Temperature and dew point, whole degrees.
    push @problems, "temperature " . ($m->{TEMP_C} // 'none') . ", expected $temperature"
        unless defined $m->{TEMP_C} && $m->{TEMP_C} ne '' && $m->{TEMP_C} == $temperature;
    push @problems, "dew point " . ($m->{DEW_C} // 'none') . ", expected $dew"
        unless defined $m->{DEW_C} && $m->{DEW_C} ne '' && $m->{DEW_C} == $dew;

    # Pressure in hectopascals; the group read last decides, within half its step.
    if (!defined $m->{ALT_HP}) {
        push @problems, "no pressure";
    } else {
        my $last_is_inches = $text =~ / A\d{4}$/;
        my $tolerance = $last_is_inches ? 16 * 0.005 * 33.8639 + 0.3 : 8;
        my $sixteenths = $m->{ALT_HP} * 16;
        push @problems, sprintf("pressure %.2f hPa, expected %.2f", $m->{ALT_HP}, $qnh / 16)
            if abs($sixteenths - $qnh) > $tolerance;
    }

    if (@problems) {
        $failed++;
        print "FAILED: $text: ", join('; ', @problems), "\n";
    }
}

print "Geo::METAR read our reports: $total checked, ", $total - $failed, " agree, $failed failed\n";
exit($failed || $total == 0 ? 1 : 0);
