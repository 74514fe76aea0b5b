say The bucket rattles on its chain. The water tastes of salt tonight.
ifcurrency 1
