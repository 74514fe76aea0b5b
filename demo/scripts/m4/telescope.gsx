say Out on the marsh the boats are turning for home along the beam.
