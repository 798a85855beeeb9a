# Data collector profile of the demo site: copied into the host folder as
# "harvex.profile", it gives input tags 1..6 readings of the kind a gas-detection site
# shows (harvex --help describes the format).
[tags]
; oxygen, steady
1 = constant 20.9
; carbon monoxide building up over ten minutes, then cleared
2 = ramp 0 45 600
; hydrogen sulphide swinging with a process cycle of two minutes
3 = sine 6 4 120
; ammonia drifting at random between 0 and 40
4 = walk 12 0.8 0 40
; methane as recorded on a round, replayed every minute
5 = csv demo_readings.csv
; nitrogen dioxide, a constant background
6 = constant 0.4
